#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/owned_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

constexpr std::size_t kLimit = 4096;

std::string Slurp(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Something at the path that is not a file of ours, and how to tell it is
// still there, unchanged, afterwards.
struct HostileForm {
    const char* name;
    std::function<void(const test::TempDir&, const std::string&)> plant;
    std::function<void(const test::TempDir&, const std::string&)> expectIntact;
};

std::vector<HostileForm> HostileForms() {
    auto sameMode = [](mode_t kind) {
        return [kind](const test::TempDir&, const std::string& path) {
            struct stat st {};
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, kind);
        };
    };
    std::vector<HostileForm> forms = {
        {"fifo",
         [](const test::TempDir&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         sameMode(S_IFIFO)},
        {"link to a file",
         [](const test::TempDir& dir, const std::string& p) {
             ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "my notes"));
             ASSERT_EQ(symlink(dir.file("notes").c_str(), p.c_str()), 0);
         },
         [](const test::TempDir& dir, const std::string& p) {
             struct stat st {};
             ASSERT_EQ(lstat(p.c_str(), &st), 0);
             EXPECT_TRUE(S_ISLNK(st.st_mode));
             EXPECT_EQ(Slurp(dir.file("notes")), "my notes");
         }},
        {"dangling link",
         [](const test::TempDir& dir, const std::string& p) {
             ASSERT_EQ(symlink(dir.file("nowhere").c_str(), p.c_str()), 0);
         },
         [](const test::TempDir& dir, const std::string& p) {
             struct stat st {};
             ASSERT_EQ(lstat(p.c_str(), &st), 0);
             EXPECT_TRUE(S_ISLNK(st.st_mode));
             EXPECT_NE(access(dir.file("nowhere").c_str(), F_OK), 0);
         }},
        {"folder",
         [](const test::TempDir&, const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
         sameMode(S_IFDIR)},
        {"huge file",
         [](const test::TempDir&, const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0); // sparse: 3 GiB
             close(fd);
         },
         [](const test::TempDir&, const std::string& p) {
             struct stat st {};
             ASSERT_EQ(lstat(p.c_str(), &st), 0);
             EXPECT_GE(st.st_size, off_t{3} << 30); // the append aside
         }},
    };
    if (geteuid() == 0) // only root can give a file away
        forms.push_back(
            {"another user's file",
             [](const test::TempDir&, const std::string& p) {
                 ASSERT_TRUE(WriteFileAtomically(p, "planted"));
                 ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
             },
             [](const test::TempDir&, const std::string& p) { EXPECT_EQ(Slurp(p), "planted"); }});
    return forms;
}

TEST(OwnedFile, EveryHostileFormIsRefusedAndLeftAlone) {
    for (const HostileForm& form : HostileForms()) {
        SCOPED_TRACE(form.name);
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log.pending");
        form.plant(dir, path);

        std::string content = "stale";
        OwnedFileResult r = ReadOwnedFile(path, kLimit, content);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        EXPECT_NE(r.error.find(path), std::string::npos);
        EXPECT_TRUE(content.empty());
        r = WriteOwnedFile(path, "record bytes", 0600, kLimit);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        r = AppendToOwnedFile(path, "damage note", 0600);
        // A huge file of ours takes an append: only reads are bounded.
        if (std::string(form.name) != "huge file") {
            EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        }
        r = RemoveOwnedFile(path, kLimit);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        form.expectIntact(dir, path);
    }
}

TEST(OwnedFile, FilesOfOursAreReadReplacedAppendedAndRemoved) {
    test::TempDir dir;
    const std::string path = dir.file("running");
    std::string content;
    EXPECT_EQ(ReadOwnedFile(path, kLimit, content).status, OwnedFileStatus::Missing);
    EXPECT_EQ(RemoveOwnedFile(path, kLimit).status, OwnedFileStatus::Missing);

    ASSERT_TRUE(WriteOwnedFile(path, "one", 0600, kLimit).ok());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteOwnedFile(path, "two", 0600, kLimit).ok());
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "an existing file keeps its mode";
    ASSERT_TRUE(AppendToOwnedFile(path, "+three", 0600).ok());
    ASSERT_TRUE(ReadOwnedFile(path, kLimit, content).ok());
    EXPECT_EQ(content, "two+three");

    // The bound is exact: one byte more is refused.
    ASSERT_TRUE(WriteOwnedFile(path, std::string(kLimit, 'x'), 0600, kLimit).ok());
    EXPECT_TRUE(ReadOwnedFile(path, kLimit, content).ok());
    EXPECT_EQ(content.size(), kLimit);
    ASSERT_TRUE(AppendToOwnedFile(path, "y", 0600).ok());
    EXPECT_EQ(ReadOwnedFile(path, kLimit, content).status, OwnedFileStatus::Refused);

    ASSERT_TRUE(AppendToOwnedFile(dir.file("damaged"), "note", 0600).ok());
    EXPECT_EQ(Slurp(dir.file("damaged")), "note");
    EXPECT_TRUE(RemoveOwnedFile(dir.file("damaged"), kLimit).ok());
    EXPECT_NE(access(dir.file("damaged").c_str(), F_OK), 0);
}

TEST(OwnedFile, StaleTemporaryFilesOfOursGoAndNothingElse) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log.pending");
    ASSERT_TRUE(WriteFileAtomically(path + ".tmp-a1B2c3", "left by a killed writer"));
    ASSERT_TRUE(WriteFileAtomically(path + ".tmp-short", "not our name"));
    ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "mine"));
    ASSERT_EQ(symlink(dir.file("notes").c_str(), (path + ".tmp-zzzzzz").c_str()), 0);
    EXPECT_EQ(RemoveStaleOwnedTemporaryFiles(path), 1);
    EXPECT_NE(access((path + ".tmp-a1B2c3").c_str(), F_OK), 0);
    EXPECT_EQ(access((path + ".tmp-short").c_str(), F_OK), 0);
    EXPECT_EQ(Slurp(dir.file("notes")), "mine");
}

} // namespace
} // namespace tollwick
