#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(Paths, FollowXdgVariablesAndHome) {
    test::TempDir dir;
    test::ScopedEnv home("HOME", dir.path().c_str());
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        test::ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(ConfigHome(), dir.path() + "/.config");
        EXPECT_EQ(DataHome(), dir.path() + "/.local/share");
        EXPECT_EQ(AppDataDir(), dir.path() + "/.local/share/Tollwick");
    }
    test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(ConfigHome(), "/elsewhere/config");
}

TEST(Paths, EnsureDirectoryMakesParentsPrivate) {
    test::TempDir dir;
    const std::string deep = dir.path() + "/a/b/c";
    ASSERT_TRUE(EnsureDirectory(deep, 0700));
    struct stat st {};
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsureDirectory(deep));
    ASSERT_TRUE(WriteFileAtomically(dir.path() + "/file", "x"));
    EXPECT_FALSE(EnsureDirectory(dir.path() + "/file"));
    EXPECT_EQ(DirectoryOf("/x/y"), "/x");
    EXPECT_EQ(DirectoryOf("/y"), "/");
    EXPECT_EQ(DirectoryOf("y"), ".");
}

TEST(AtomicFile, ReplacesWholeAndKeepsTheOldOnFailure) {
    test::TempDir dir;
    const std::string path = dir.path() + "/store.reg";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "second");

    if (geteuid() != 0) { // root writes into read-only folders anyway
        ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
        EXPECT_FALSE(WriteFileAtomically(path, "third"));
        ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, "second");
    }
    EXPECT_FALSE(WriteFileAtomically(dir.path() + "/missing/x", "y"));
    EXPECT_FALSE(ReadWholeFile(dir.path() + "/missing/x", content));
}

} // namespace
} // namespace tollwick
