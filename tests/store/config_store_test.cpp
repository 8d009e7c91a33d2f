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
#include "support/file_rewrites.h"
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

TEST(ConfigStore, DefaultPathFollowsConfigHome) {
    test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(ConfigStore::defaultPath(), "/cfg/Brackwater/Tollwick.reg");
}

TEST(ConfigStore, WrittenFileReloadsTheSameAndReadsAsText) {
    test::TempDir dir;
    const std::string path = dir.path() + "/Brackwater/Tollwick.reg"; // folder made on first write
    {
        auto store = ConfigStore::openFile(path);
        store->writeInt("", "NumPhoneLines", 2);
        store->writeString("", "CurrentPhoneLine", "PhoneLine1");
        store->writeString("PhoneLine1", "", "BT");
        store->writeString("PhoneLine1\\Costings\\Local Call", "Peak Rate", "0.040000");
        store->writeInt("Settings", "ShowMsg", 0);
        store->writeInt("Settings", "Negative", -5);
        store->writeString("Phone Entries", "Back\\slash \"quoted\"", "a\\b\"c");
        store->writeString("Phone Entries", "Multi", "line one\nline two");
        store->writeString("Phone Entries", "Euro", "5 \xE2\x82\xAC");
        store->writeString("KeyColours\\", "Empty", "");
    }
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(path), 0600u);
    }

    const std::string text = FileText(path);
    EXPECT_THAT(text, HasSubstr("REGEDIT4\n"));
    EXPECT_THAT(text, HasSubstr("[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"
                                "\"ShowMsg\"=dword:00000000\n"));
    EXPECT_THAT(text, HasSubstr("\"CurrentPhoneLine\"=\"PhoneLine1\"\n"));
    EXPECT_THAT(text, HasSubstr("@=\"BT\"\n"));
    EXPECT_THAT(text, HasSubstr("\"Back\\\\slash \\\"quoted\\\"\"=\"a\\\\b\\\"c\"\n"));

    auto again = ConfigStore::openFile(path);
    EXPECT_EQ(again->readInt("", "NumPhoneLines", 0), 2);
    EXPECT_EQ(again->readString("PhoneLine1", "", ""), "BT");
    EXPECT_EQ(again->readString("PhoneLine1\\Costings\\Local Call", "Peak Rate", ""), "0.040000");
    EXPECT_EQ(again->readInt("Settings", "Negative", 0), -5);
    EXPECT_EQ(again->readString("KeyColours", "Empty", "default"), "");
    EXPECT_THAT(again->enumerateValues(kApp + "Phone Entries"),
                ElementsAre(Pair("Back\\slash \"quoted\"", "a\\b\"c"),
                            Pair("Multi", "line one\nline two"), Pair("Euro", "5 \xE2\x82\xAC")));
    EXPECT_THAT(again->enumerateSubkeys(kApp),
                ElementsAre("PhoneLine1", "Settings", "Phone Entries", "KeyColours"));
    // Nothing changed, so reloading and saving gives the same text.
    again->writeInt("Settings", "ShowMsg", 0);
    EXPECT_EQ(FileText(path), text);
}

TEST(ConfigStore, NamesMatchInAnyCaseAndKeepTheirFirstCase) {
    auto store = ConfigStore::inMemory();
    store->writeInt("Settings", "ShowMsg", 1);
    store->writeString("PhoneLine1", "Status", "In Use");

    struct Lookup {
        const char* section;
        const char* name;
    };
    for (const Lookup l : {Lookup{"SETTINGS", "showmsg"}, Lookup{"settings\\", "SHOWMSG"},
                           Lookup{"Settings", "ShowMsg"}})
        EXPECT_EQ(store->readInt(l.section, l.name, -1), 1) << l.section << " " << l.name;
    EXPECT_EQ(store->readString("phoneline1", "STATUS", ""), "In Use");
    EXPECT_TRUE(store->keyExists("SOFTWARE\\brackwater\\TOLLWICK\\settings"));

    store->writeInt("SETTINGS", "SHOWMSG", 0); // replaces, keeps the name as first written
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", -1), 0);
    EXPECT_THAT(store->enumerateSubkeys(kApp), ElementsAre("Settings", "PhoneLine1"));
    store->writeString("settings", "showmsgText", "x");
    store->writeString("SETTINGS", "SHOWMSGTEXT", "y");
    EXPECT_THAT(store->enumerateValues(kApp + "Settings"), ElementsAre(Pair("showmsgText", "y")));
}

TEST(ConfigStore, ReadThroughASectionCreatesItExceptReadOnly) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    {
        auto readOnly = ConfigStore::openFile(path, ConfigStore::Mode::ReadOnly);
        EXPECT_EQ(readOnly->readInt("Settings", "ShowMsg", 7), 7);
        EXPECT_FALSE(readOnly->keyExists(kApp + "Settings"));
        readOnly->writeInt("Settings", "ShowMsg", 1);
        EXPECT_EQ(readOnly->readInt("Settings", "ShowMsg", 7), 7);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "a read-only store wrote its file";

    auto store = ConfigStore::openFile(path);
    EXPECT_TRUE(store->keyExists(kApp));
    EXPECT_EQ(store->readString("A\\B", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(store->keyExists(kApp + "A\\B"));
    EXPECT_TRUE(store->enumerateValues(kApp + "A\\B").empty());
    EXPECT_THAT(FileText(path),
                HasSubstr("[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\A\\B]\n"));
}

TEST(ConfigStore, MissingWrongTypeAndDeletedValuesYieldTheDefault) {
    auto store = ConfigStore::inMemory();
    store->writeString("S", "Text", "12");
    store->writeInt("S", "Number", 12);
    store->writeString("S", "Empty", "");
    EXPECT_EQ(store->readInt("S", "Text", -1), -1);
    EXPECT_EQ(store->readString("S", "Number", "d"), "d");
    EXPECT_EQ(store->readString("S", "Empty", "d"), ""); // an empty text is a value
    store->deleteValue("S", "Empty");
    EXPECT_EQ(store->readString("S", "Empty", "d"), "d");
    store->writeString("S", "", "unnamed");
    EXPECT_EQ(store->readString("S\\", "", ""), "unnamed");
    // Only string values are enumerated, the unnamed one with an empty name.
    EXPECT_THAT(store->enumerateValues(kApp + "S"),
                ElementsAre(Pair("Text", "12"), Pair("", "unnamed")));
    EXPECT_TRUE(store->enumerateValues(kApp + "Nowhere").empty());
    EXPECT_TRUE(store->enumerateSubkeys(kApp + "Nowhere").empty());
}

TEST(ConfigStore, DeletesValuesAndTreesByFullPath) {
    auto store = ConfigStore::inMemory();
    store->writeString("Phone Entries", "A", "Local Call");
    store->writeString("Phone Entries", "B", "Free Call");
    store->writeString("Phone Entries", "C", "Low Call");
    store->deleteValues(kApp + "Phone Entries", {"a", "c", "not there"});
    EXPECT_THAT(store->enumerateValues(kApp + "Phone Entries"),
                ElementsAre(Pair("B", "Free Call")));

    store->writeInt("PhoneLine1\\Costings\\Local Call", "N", 1);
    store->writeInt("PhoneLine1\\Costings\\Free Call\\Deeper", "N", 1);
    store->writeInt("PhoneLine2", "N", 1);
    store->deleteKeyTree(kApp + "PhoneLine1\\", "COSTINGS");
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine1"));
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine1\\Costings"));
    store->deleteKeyTree("", kApp + "PhoneLine1\\"); // a path as the subkey name
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine1"));
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine2"));
    store->deleteKeyTree(kApp, "\\"); // names the parent itself: nothing happens
    store->deleteKeyTree(kApp, "Missing");
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine2"));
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
    EXPECT_THAT(warnings, HasSubstr(path + ":5:"));
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);
    EXPECT_EQ(store->readInt("Settings", "AutoPurge", 1), 0);
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 500), 500);

    testing::internal::CaptureStderr();
    store->writeInt("Settings", "MaxLog", 300);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileText(path + ".bak"), original);
    auto again = ConfigStore::openFile(path);
    EXPECT_EQ(again->readInt("Settings", "MaxLog", 0), 300);
}

TEST(ConfigStore, APathThatCannotBeReadIsNeverReplaced) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteFileAtomically(path + "/inside", "keep"));
    testing::internal::CaptureStderr();
    auto store = ConfigStore::openFile(path);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("cannot be read"));
    store->writeInt("Settings", "MaxLog", 100);
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 0), 100);
    EXPECT_EQ(FileText(path + "/inside"), "keep");
}

TEST(ConfigStore, AFailedWriteLeavesThePreviousFileWhole) {
    TOLLWICK_SKIP_ON_WINDOWS(kNoUsers);
#ifndef _WIN32
    test::TempDir dir;
    const std::string folder = dir.file("cfg");
    const std::string path = folder + "/Tollwick.reg";
    {
        auto store = ConfigStore::openFile(path);
        store->writeInt("Settings", "MaxLog", 500);
    }
    const std::string before = FileText(path);
    ASSERT_THAT(before, HasSubstr("MaxLog"));

    // Root writes into read-only folders, so the write is made by an ordinary user.
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
    ASSERT_EQ(chown(folder.c_str(), user, user), 0);
    ASSERT_EQ(chown(path.c_str(), user, user), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FileText(path), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
#endif
}

TEST(ConfigStore, ABatchReachesTheFileInOneRewriteWhenItEnds) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    auto store = ConfigStore::openFile(path);
    store->writeInt("Settings", "MaxLog", 500);
    test::FileRewrites rewrites(path);
    {
        const StoreBatch outer(*store);
        store->writeInt("Settings", "MaxLog", 100);
        {
            const StoreBatch inner(*store);
            store->writeString("PhoneLine1", "", "BT");
            store->readString("Created\\By\\A\\Read", "X", "");
            store->deleteValue("Settings", "MaxLog");
        }
        store->writeInt("Settings", "ShowMsg", 1);
        EXPECT_EQ(rewrites.take(), 0) << "written before the batch ended";
        EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);
    }
    EXPECT_EQ(rewrites.take(), 1);
    auto again = ConfigStore::openFile(path, ConfigStore::Mode::ReadOnly);
    EXPECT_EQ(again->readInt("Settings", "MaxLog", 0), 0);
    EXPECT_EQ(again->readInt("Settings", "ShowMsg", 0), 1);
    EXPECT_TRUE(again->keyExists(kApp + "Created\\By\\A\\Read"));

    // Writing what is already stored, or a batch without changes, writes nothing.
    store->writeInt("Settings", "ShowMsg", 1);
    store->writeString("PhoneLine1", "", "BT");
    { const StoreBatch unchanged(*store); }
    EXPECT_EQ(rewrites.take(), 0);
    store->writeString("PhoneLine1", "", "BT2");
    EXPECT_EQ(rewrites.take(), 1);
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
    EXPECT_EQ(FileText(path + ".bak"), damaged);
    auto again = ConfigStore::openFile(path);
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
        testing::internal::CaptureStderr();
        auto store = ConfigStore::openFile(path);
        const bool told =
            testing::internal::GetCapturedStderr().find("cannot be read") != std::string::npos;
        store->writeInt("Settings", "MaxLog", 100);
        store->writeString("PhoneLine1", "", "BT");
        // The run's changes stay in memory.
        const bool kept = store->readInt("Settings", "MaxLog", 0) == 100 &&
                          store->readString("PhoneLine1", "", "") == "BT";
        _exit(!told ? 4 : !kept ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u) << "the file was replaced";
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
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string why;
    if (!test::MakeSymlink("dotfiles/Tollwick.reg", path, why)) GTEST_SKIP() << why;

    ConfigStore::openFile(path)->writeInt("Settings", "MaxLog", 300);
    EXPECT_TRUE(test::IsSymlink(path));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(target), 0640u) << "a store that existed keeps its own mode";
    }
    EXPECT_THAT(FileText(target), HasSubstr("\"MaxLog\"=dword:0000012c"));
}

TEST(ConfigStore, NamesPastTheRegistryLimitsAreRefused) {
    auto store = ConfigStore::inMemory();
    const std::string longest(255, 'k');
    const std::string tooLong(256, 'k');
    store->writeInt(longest, "V", 1);
    EXPECT_EQ(store->readInt(longest, "V", 0), 1);
    store->writeInt("Settings\\" + tooLong, "V", 1);
    EXPECT_EQ(store->readInt("Settings\\" + tooLong, "V", 0), 0);
    EXPECT_FALSE(store->keyExists(kApp + "Settings\\" + tooLong));
    EXPECT_FALSE(store->keyExists(kApp + "Settings")) << "a refused path made its parents";

    const std::string longestValue(16383, 'v');
    store->writeString("S", longestValue, "x");
    store->writeString("S", longestValue + "v", "y");
    EXPECT_THAT(store->enumerateValues(kApp + "S"), ElementsAre(Pair(longestValue, "x")));
}

} // namespace
} // namespace tollwick
