/*
 * Exercises the configuration store through its public calls: values are written by key and name,
 * then looked for in the same store, in a second store opened on the same path, or in the bytes of
 * the file. A write reaches the file before the call returns, so several tests read the file while
 * the store is still open. Other tests damage or block the file first and check that the run goes
 * on in memory while the disk content stays put. Where file permissions matter, the store runs in
 * a forked child as an ordinary user and answers through its exit code.
 */
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "store/config_store.h"
#include "store_fixture.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::FileText;
using test::kApp;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// Keeping a file from a program needs another user; Wine runs every program as
// the one Unix user (root here), whom no file keeps out.
[[maybe_unused]] constexpr const char* kNoUsers =
    "Wine runs every program as the Unix user, so no file or folder can be kept from it";

// The expected path is the value of XDG_CONFIG_HOME with a folder and a file name appended. Only
// the string is compared.
TEST(ConfigStore, DefaultPathFollowsConfigHome) {
    test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(ConfigStore::defaultPath(), "/cfg/Brackwater/Tollwick.reg");
}

// What a store reads back after reopening is tested over every backend; here, the file.
TEST(ConfigStore, TheFileReadsAsTextAndKeepsTheKeysInTheOrderOfWriting) {
    test::TempDir dir;
    const std::string path = dir.path() + "/Brackwater/Tollwick.reg"; // folder made on first write
    // The store lives for this one statement, so the checks below see the file after its store is
    // gone.
    test::WriteSampleValues(*ConfigStore::openFile(path));
    if (test::kPosixFileModes) {
        // A file the store creates itself is for its owner alone. One that existed keeps its mode,
        // as the link test at the end checks.
        EXPECT_EQ(test::ModeOf(path), 0600u);
    }

    const std::string text = FileText(path);
    EXPECT_THAT(text, HasSubstr("REGEDIT4\n"));
    // A dword is the 32-bit two's complement in hex, so -5 becomes 2^32 - 5 = fffffffb.
    EXPECT_THAT(text, HasSubstr("[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"
                                "\"Negative\"=dword:fffffffb\n"));
    EXPECT_THAT(text, HasSubstr("\"CurrentPhoneLine\"=\"PhoneLine1\"\n"));
    EXPECT_THAT(text, HasSubstr("@=\"BT\"\n"));
    // In the file a backslash and a quote each get a backslash before them, in names as well as in
    // data. The C++ literal doubles them once more.
    EXPECT_THAT(text, HasSubstr("\"Back\\\\slash \\\"quoted\\\"\"=\"a\\\\b\\\"c\"\n"));

    auto again = ConfigStore::openFile(path);
    // The registry lists subkeys in its own order; the file keeps the order of writing.
    EXPECT_THAT(again->enumerateSubkeys(kApp),
                ElementsAre("PhoneLine1", "Settings", "Phone Entries", "KeyColours"));
    // Nothing changed, so reloading and saving gives the same text.
    again->writeInt("Settings", "Negative", -5);
    EXPECT_EQ(FileText(path), text);
}

TEST(ConfigStore, MissingWrongTypeAndDeletedValuesYieldTheDefault) {
    auto store = ConfigStore::inMemory();
    store->writeString("S", "Text", "12");
    store->writeInt("S", "Number", 12);
    store->writeString("S", "Empty", "");
    // The stored type decides, not the look of the data: the text "12" is not converted to a
    // number, nor the number 12 to a text.
    EXPECT_EQ(store->readInt("S", "Text", -1), -1);
    EXPECT_EQ(store->readString("S", "Number", "d"), "d");
    EXPECT_EQ(store->readString("S", "Empty", "d"), ""); // an empty text is a value
    store->deleteValue("S", "Empty");
    EXPECT_EQ(store->readString("S", "Empty", "d"), "d");
    store->writeString("S", "", "unnamed");
    // A trailing backslash names the same key, and an empty value name is the key's default value,
    // written as @ in the file.
    EXPECT_EQ(store->readString("S\\", "", ""), "unnamed");
    // Only string values are enumerated, the unnamed one with an empty name.
    EXPECT_THAT(store->enumerateValues(kApp + "S"),
                ElementsAre(Pair("Text", "12"), Pair("", "unnamed")));
    // A key that does not exist lists as empty; it is not an error.
    EXPECT_TRUE(store->enumerateValues(kApp + "Nowhere").empty());
    EXPECT_TRUE(store->enumerateSubkeys(kApp + "Nowhere").empty());
}

TEST(ConfigStore, DamagedLinesAreReportedByNumberAndTheOriginalIsKept) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    const std::string original = "REGEDIT4\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"
                                 "\"ShowMsg\"=dword:1\n"
                                 "\"MaxLog\"=dword:nonsense\n"
                                 "\"AutoPurge\"=dword:00000000\n";
    ASSERT_TRUE(WriteFileAtomically(path, original));

    testing::internal::CaptureStderr();
    auto store = ConfigStore::openFile(path);
    const std::string warnings = testing::internal::GetCapturedStderr();
    // The warning has the form path:line:. MaxLog is on the fifth line of the text, after the
    // header, a blank line, the key and ShowMsg.
    EXPECT_THAT(warnings, HasSubstr(path + ":5:"));
    // One digit is enough for a dword. The lines on both sides of the damaged one still load, and
    // MaxLog itself falls back to the caller's 500.
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);
    EXPECT_EQ(store->readInt("Settings", "AutoPurge", 1), 0);
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 500), 500);

    testing::internal::CaptureStderr();
    store->writeInt("Settings", "MaxLog", 300);
    testing::internal::GetCapturedStderr();
    // The copy must be the original byte for byte, since the rewritten file no longer holds the
    // skipped line.
    EXPECT_EQ(FileText(path + ".bak"), original);
    auto again = ConfigStore::openFile(path);
    EXPECT_EQ(again->readInt("Settings", "MaxLog", 0), 300);
}

TEST(ConfigStore, APathThatCannotBeReadIsNeverReplaced) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    // A folder in the file's place cannot be read as a file by any user, root included, so this
    // test needs no change of user.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteFileAtomically(path + "/inside", "keep"));
    testing::internal::CaptureStderr();
    auto store = ConfigStore::openFile(path);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("cannot be read"));
    store->writeInt("Settings", "MaxLog", 100);
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 0), 100);
    // Had the folder been replaced by a store file, nothing could be read at this path any more.
    EXPECT_EQ(FileText(path + "/inside"), "keep");
}

TEST(ConfigStore, AFailedWriteLeavesThePreviousFileWhole) {
    TOLLWICK_SKIP_ON_WINDOWS(kNoUsers);
#ifndef _WIN32
    test::TempDir dir;
    const std::string folder = dir.file("cfg");
    const std::string path = folder + "/Tollwick.reg";
    {
        // The inner block ends the first store before its file is taken as the reference text.
        auto store = ConfigStore::openFile(path);
        store->writeInt("Settings", "MaxLog", 500);
    }
    const std::string before = FileText(path);
    ASSERT_THAT(before, HasSubstr("MaxLog"));

    // Root writes into read-only folders, so the write is made by an ordinary user.
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    // The folders and the file all go to the user who will write, so that the mode set on the
    // folder below is what stops the write.
    ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
    ASSERT_EQ(chown(folder.c_str(), user, user), 0);
    ASSERT_EQ(chown(path.c_str(), user, user), 0);
    // Mode 0500 still lets the child list and enter the folder and open the file, but no new file
    // can be created there or renamed over the old one.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must change first: once the user is no longer root, setgid would be refused.
        // Exit code 3 means the switch failed, 4 that the earlier value was not read, 5 that the
        // new value was lost from memory. _exit ends the child without running the test program's
        // exit handlers a second time.
        if (geteuid() == 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(3);
        auto store = ConfigStore::openFile(path);
        if (store->readInt("Settings", "MaxLog", 0) != 500) _exit(4);
        store->writeInt("Settings", "MaxLog", 100);
        store->writeString("Other", "Text", "x");
        // The store holds what was written; only the file stays as it was.
        _exit(store->readInt("Settings", "MaxLog", 0) == 100 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The folder becomes writable again so that its content can be removed by an ordinary user
    // too.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. The
    // number printed is the raw status: on Linux exit code 4 shows as 1024.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FileText(path), before);
    // Tollwick.reg itself is the one entry expected; a temporary file from either of the two
    // failed writes would make it two or more.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
#endif
}

TEST(ConfigStore, ADamagedStoreIsNotRewrittenWhileItsCopyCannotBeWritten) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    const std::string damaged = "REGEDIT4\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"
                                "\"MaxLog\"=dword:nonsense\n"
                                "\"ShowMsg\"=dword:00000001\n";
    ASSERT_TRUE(WriteFileAtomically(path, damaged));
    // A folder in the copy's place: the copy cannot be written, also by root.
    ASSERT_TRUE(std::filesystem::create_directory(path + ".bak"));
    // With a file inside, the folder cannot be removed as an empty one to make room for the copy.
    ASSERT_TRUE(WriteFileAtomically(path + ".bak/inside", "x"));

    testing::internal::CaptureStderr();
    auto store = ConfigStore::openFile(path);
    store->writeInt("Settings", "MaxLog", 300);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileText(path), damaged) << "rewritten with no copy of the skipped line kept";
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 0), 300);

    // Once the copy can be written, the next change keeps it and then saves.
    std::filesystem::remove_all(path + ".bak");
    testing::internal::CaptureStderr();
    store->writeInt("Settings", "ShowMsg", 0);
    testing::internal::GetCapturedStderr();
    // The copy still shows the damaged text, so it was taken before the file was rewritten.
    EXPECT_EQ(FileText(path + ".bak"), damaged);
    auto again = ConfigStore::openFile(path);
    // The last write changed ShowMsg alone, yet the 300 held back earlier reaches the file with
    // it: a save covers every change still waiting in memory.
    EXPECT_EQ(again->readInt("Settings", "MaxLog", 0), 300);
    EXPECT_EQ(again->readInt("Settings", "ShowMsg", 1), 0);
}

TEST(ConfigStore, AStoreFileThatCannotBeReadIsNeverOverwritten) {
    TOLLWICK_SKIP_ON_WINDOWS(kNoUsers);
#ifndef _WIN32
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    const std::string original = "REGEDIT4\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"
                                 "\"MaxLog\"=dword:000001f4\n";
    ASSERT_TRUE(WriteFileAtomically(path, original));
    // Mode 0000 keeps out an ordinary user only; root reads anything, so the
    // store is opened by an ordinary user in a child process.
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
    ASSERT_EQ(chown(path.c_str(), user, user), 0);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(3);
        // The capture is made inside the child, because the message is printed by that process and
        // its buffers are not shared with the parent.
        testing::internal::CaptureStderr();
        auto store = ConfigStore::openFile(path);
        const bool told =
            testing::internal::GetCapturedStderr().find("cannot be read") != std::string::npos;
        store->writeInt("Settings", "MaxLog", 100);
        store->writeString("PhoneLine1", "", "BT");
        // The run's changes stay in memory.
        const bool kept = store->readInt("Settings", "MaxLog", 0) == 100 &&
                          store->readString("PhoneLine1", "", "") == "BT";
        // Exit code 4 means that no message was printed, 5 that a change was lost from memory.
        _exit(!told ? 4 : !kept ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // stat needs no read permission on the file itself. The mask drops the file type bits and
    // leaves the permissions, which a newly created file in its place would not have at 0000.
    EXPECT_EQ(st.st_mode & 07777, 0u) << "the file was replaced";
    // The parent may be an ordinary user as well and could not read the file back at mode 0000.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(FileText(path), original);
#endif
}

TEST(ConfigStore, AStoreKeptAsALinkStaysALink) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("dotfiles")));
    const std::string target = dir.file("dotfiles/Tollwick.reg");
    const std::string path = dir.file("Tollwick.reg");
    ASSERT_TRUE(WriteFileAtomically(target, "REGEDIT4\n"));
    namespace fs = std::filesystem;
    // This is 0640, chosen to differ from the 0600 of a new store file, so that a kept mode can be
    // told from a fresh one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string why;
    // The link's target is relative and is resolved from the folder holding the link. Where links
    // cannot be made, the test is skipped with the reason.
    if (!test::MakeSymlink("dotfiles/Tollwick.reg", path, why)) GTEST_SKIP() << why;

    ConfigStore::openFile(path)->writeInt("Settings", "MaxLog", 300);
    EXPECT_TRUE(test::IsSymlink(path));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(target), 0640u) << "a store that existed keeps its own mode";
    }
    // The value must be in the file behind the link, not in a new file beside it: 300 is 256 + 44,
    // or 12c in hex.
    EXPECT_THAT(FileText(target), HasSubstr("\"MaxLog\"=dword:0000012c"));
}

} // namespace
} // namespace tollwick
