#include "platform/locked_file.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "platform/atomic_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(LockedFile, AWaitingWriterLocksTheFileRenamedOverThePath) {
    test::TempDir dir;
    const std::string path = dir.file("shared");
    std::optional<LockedFile> holder(std::in_place);
    ASSERT_TRUE(holder->open(path, true));
    ASSERT_TRUE(holder->writeAt(0, "old"));

    test::ChildProcess child;
    ASSERT_TRUE(child.StartPart({path}, [&holder](const test::ChildArgs& args) {
        holder.reset(); // an inherited descriptor would hold the lock too
        LockedFile waiter;
        std::string bytes;
        if (!waiter.open(args[0], false)) return 2;
        if (!waiter.readAll(bytes) || !waiter.writeAt(bytes.size(), "+child")) return 3;
        return 0;
    }));
    // Most likely the child now waits on the old file (a new process takes
    // longer to start under Wine).
    std::this_thread::sleep_for(std::chrono::milliseconds(test::kProcessStartMs));
    // Replace the file while holding the lock, then let go.
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    holder.reset();

    EXPECT_EQ(child.Wait(), 0);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "new+child");
}

TEST(LockedFile, ReadsAndReportsWhatIsMissing) {
    test::TempDir dir;
    std::string content, error;
    EXPECT_EQ(ReadFileContent(dir.file("none"), content, error), ReadStatus::Missing);
    EXPECT_FALSE(PathExists(dir.file("none")));
    EXPECT_FALSE(FileSize(dir.file("none")));

    ASSERT_TRUE(AppendToFile(dir.file("log"), "ab", 0600, error));
    ASSERT_TRUE(AppendToFile(dir.file("log"), "cd", 0600, error));
    EXPECT_EQ(ReadFileContent(dir.file("log"), content, error), ReadStatus::Read);
    EXPECT_EQ(content, "abcd");
    EXPECT_EQ(FileSize(dir.file("log")), 4);

    // A folder exists but cannot be read as a file.
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_EQ(ReadFileContent(dir.path(), content, error), ReadStatus::Failed);
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
    // The parent folder "none" does not exist, and appending does not create it.
    EXPECT_FALSE(AppendToFile(dir.file("none/x"), "ab", 0600, error));

    LockedFile file;
    EXPECT_FALSE(file.open(dir.file("none"), false));
    EXPECT_NE(file.error().find("cannot open"), std::string::npos) << file.error();
}

} // namespace
} // namespace tollwick
