/*
 * Runs reading, writing, appending and removing against paths where something foreign lies, and
 * against ordinary files of the program's own. HostileForms builds a table in which each form
 * brings one step that plants it and one that checks it afterwards; links, FIFOs and foreign
 * owners join only where the system and the user's rights allow them. The first test takes each
 * form through the four calls in a fresh folder. The others follow normal files through their life
 * and check which leftover temporary files are cleared.
 */
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/atomic_file.h"
#include "platform/owned_file.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Reading, writing and removing take this bound; appending takes none. It is small enough for a
// test to fill a file up to it exactly.
constexpr std::size_t kLimit = 4096;

// A failed read is not reported here; the callers compare the result with non-empty text, so an
// empty string fails there.
std::string Slurp(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Something at the path that is not a file of ours, and how to tell it is
// still there, unchanged, afterwards.
struct HostileForm {
    const char* name;
    // The folder is passed along with the path because the link forms need a second name beside it
    // for their target.
    std::function<void(const test::TempDir&, const std::string&)> plant;
    std::function<void(const test::TempDir&, const std::string&)> expectIntact;
};

std::vector<HostileForm> HostileForms() {
    namespace fs = std::filesystem;
    std::vector<HostileForm> forms = {
        {"folder",
         [](const test::TempDir&, const std::string& p) { ASSERT_TRUE(fs::create_directory(p)); },
         [](const test::TempDir&, const std::string& p) { EXPECT_TRUE(fs::is_directory(p)); }},
        {"huge file",
         [](const test::TempDir&, const std::string& p) {
             // resize_file works on an existing file, so an empty one is made first.
             ASSERT_TRUE(WriteFileAtomically(p, ""));
             // 3 GiB is 3,221,225,472 bytes, more than a 32-bit int holds, hence the ull.
             fs::resize_file(p, 3ull << 30); // sparse: 3 GiB
         },
         [](const test::TempDir&, const std::string& p) {
             EXPECT_GE(fs::file_size(p), 3ull << 30); // the append aside
         }},
    };
    std::string why;
    // A trial link in a folder of its own tells whether links can be made here.
    test::TempDir probe;
    // Windows makes links only with a privilege, and has no FIFOs in folders.
    if (test::MakeSymlink(probe.file("to"), probe.file("link"), why)) {
        forms.push_back({"link to a file",
                         [](const test::TempDir& dir, const std::string& p) {
                             ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "my notes"));
                             fs::create_symlink(dir.file("notes"), p);
                         },
                         [](const test::TempDir& dir, const std::string& p) {
                             // Both checks are needed: replacing the path would lose the link,
                             // while writing through it would change the notes.
                             EXPECT_TRUE(test::IsSymlink(p));
                             EXPECT_EQ(Slurp(dir.file("notes")), "my notes");
                         }});
        forms.push_back({"dangling link",
                         [](const test::TempDir& dir, const std::string& p) {
                             fs::create_symlink(dir.file("nowhere"), p);
                         },
                         [](const test::TempDir& dir, const std::string& p) {
                             EXPECT_TRUE(test::IsSymlink(p));
                             // Opening a dangling link for creation would make its target, so the
                             // target must still be absent.
                             EXPECT_FALSE(fs::exists(dir.file("nowhere")));
                         }});
    }
#ifndef _WIN32
    forms.push_back(
        {"fifo",
         [](const test::TempDir&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         [](const test::TempDir&, const std::string& p) {
             // symlink_status looks at the path without opening it; opening a FIFO for reading
             // would wait for a writer.
             EXPECT_EQ(fs::symlink_status(p).type(), fs::file_type::fifo);
         }});
    if (test::RunAsRoot()) // only root can give a file away
        forms.push_back(
            {"another user's file",
             [](const test::TempDir&, const std::string& p) {
                 ASSERT_TRUE(WriteFileAtomically(p, "planted"));
                 // Given away only after it is written. Root can still read it, which the check
                 // relies on.
                 ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
             },
             [](const test::TempDir&, const std::string& p) { EXPECT_EQ(Slurp(p), "planted"); }});
#endif
    return forms;
}

TEST(OwnedFile, EveryHostileFormIsRefusedAndLeftAlone) {
    for (const HostileForm& form : HostileForms()) {
        SCOPED_TRACE(form.name);
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log.pending");
        form.plant(dir, path);

        // Old text in the buffer shows that a refused read empties it instead of leaving what was
        // there.
        std::string content = "stale";
        OwnedFileResult r = ReadOwnedFile(path, kLimit, content);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        EXPECT_NE(r.error.find(path), std::string::npos);
        EXPECT_TRUE(content.empty());
        // The limit applies to the file already at the path: the huge one is refused, not
        // replaced, though the new text is short.
        r = WriteOwnedFile(path, "record bytes", 0600, kLimit);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        r = AppendToOwnedFile(path, "damage note", 0600);
        // A huge file of ours takes an append: only reads are bounded.
        if (std::string(form.name) != "huge file") {
            EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        }
        r = RemoveOwnedFile(path, kLimit);
        EXPECT_EQ(r.status, OwnedFileStatus::Refused) << r.error;
        // Comes last, so that it sees the effect of all four calls.
        form.expectIntact(dir, path);
    }
}

TEST(OwnedFile, FilesOfOursAreReadReplacedAppendedAndRemoved) {
    test::TempDir dir;
    const std::string path = dir.file("running");
    std::string content;
    // Missing is a status apart from Refused, so a caller can tell an absent file from a foreign
    // one.
    EXPECT_EQ(ReadOwnedFile(path, kLimit, content).status, OwnedFileStatus::Missing);
    EXPECT_EQ(RemoveOwnedFile(path, kLimit).status, OwnedFileStatus::Missing);

    ASSERT_TRUE(WriteOwnedFile(path, "one", 0600, kLimit).ok());
    namespace fs = std::filesystem;
    // The mode is moved to 0640 because the next write passes 0600 again: a write that applied its
    // argument to an existing file would show.
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(path), 0600u);
        fs::permissions(path,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    ASSERT_TRUE(WriteOwnedFile(path, "two", 0600, kLimit).ok());
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(path), 0640u) << "an existing file keeps its mode";
    }
    ASSERT_TRUE(AppendToOwnedFile(path, "+three", 0600).ok());
    ASSERT_TRUE(ReadOwnedFile(path, kLimit, content).ok());
    EXPECT_EQ(content, "two+three");

    // The bound is exact: one byte more is refused.
    ASSERT_TRUE(WriteOwnedFile(path, std::string(kLimit, 'x'), 0600, kLimit).ok());
    EXPECT_TRUE(ReadOwnedFile(path, kLimit, content).ok());
    EXPECT_EQ(content.size(), kLimit);
    // Appending is not bounded, so it can take the file from 4096 to 4097 bytes, which the next
    // read refuses.
    ASSERT_TRUE(AppendToOwnedFile(path, "y", 0600).ok());
    EXPECT_EQ(ReadOwnedFile(path, kLimit, content).status, OwnedFileStatus::Refused);

    // An append creates the file when there is none.
    ASSERT_TRUE(AppendToOwnedFile(dir.file("damaged"), "note", 0600).ok());
    EXPECT_EQ(Slurp(dir.file("damaged")), "note");
    EXPECT_TRUE(RemoveOwnedFile(dir.file("damaged"), kLimit).ok());
    EXPECT_FALSE(fs::exists(dir.file("damaged")));
}

TEST(OwnedFile, StaleTemporaryFilesOfOursGoAndNothingElse) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log.pending");
    // This name has six characters after the dash, the next one only five, so only this one fits
    // the pattern.
    ASSERT_TRUE(WriteFileAtomically(path + ".tmp-a1B2c3", "left by a killed writer"));
    ASSERT_TRUE(WriteFileAtomically(path + ".tmp-short", "not our name"));
    ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "mine"));
    std::string why;
    // The link's name fits too, so only its being a link keeps it. Its target must survive as
    // well.
    const bool linked = test::MakeSymlink(dir.file("notes"), path + ".tmp-zzzzzz", why);
    EXPECT_EQ(RemoveStaleOwnedTemporaryFiles(path), 1);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp-a1B2c3"));
    EXPECT_TRUE(std::filesystem::exists(path + ".tmp-short"));
    if (linked) {
        EXPECT_TRUE(test::IsSymlink(path + ".tmp-zzzzzz"));
    }
    EXPECT_EQ(Slurp(dir.file("notes")), "mine");
}

} // namespace
} // namespace tollwick
