/*
 * Tests where the program keeps its folders and how it replaces files as a whole. A write goes to
 * a temporary file beside the real target and then takes its place, so a failed write leaves the
 * old content and a link stays a link. Temporary files left by a writer that died are swept later
 * by RemoveStaleTemporaryFiles, which knows them by name and passes over those of a file that
 * another process has locked. Expectations on modes apply where the system has POSIX ones.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(Paths, FollowXdgVariablesAndHome) {
    test::TempDir dir;
    test::ScopedEnv home("HOME", dir.path().c_str());
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        // A relative path in an XDG variable is not valid, so the default under HOME is expected,
        // just as for the variable without a value.
        test::ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
#ifdef _WIN32
        // Windows: the user's roaming and local application data.
        auto folder = [](const char* name) {
            std::string path = std::getenv(name) ? std::getenv(name) : "";
            // Paths are expected with forward slashes on Windows too, whereas the environment
            // holds backslashes.
            for (char& c : path)
                if (c == '\\') c = '/';
            return path;
        };
        EXPECT_EQ(ConfigHome(), folder("APPDATA"));
        EXPECT_EQ(DataHome(), folder("LOCALAPPDATA"));
        EXPECT_EQ(AppDataDir(), folder("LOCALAPPDATA") + "/Tollwick");
#else
        EXPECT_EQ(ConfigHome(), dir.path() + "/.config");
        EXPECT_EQ(DataHome(), dir.path() + "/.local/share");
        EXPECT_EQ(AppDataDir(), dir.path() + "/.local/share/Tollwick");
#endif
    }
    // An absolute path in the variable wins on every platform, Windows included.
    test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(ConfigHome(), "/elsewhere/config");
}

TEST(Paths, EnsureDirectoryMakesParentsPrivate) {
    test::TempDir dir;
    const std::string deep = dir.path() + "/a/b/c";
    ASSERT_TRUE(EnsureDirectory(deep, 0700));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(deep), 0700u);
    }
    // A folder that is already there counts as success, but a file at the path does not.
    EXPECT_TRUE(EnsureDirectory(deep));
    ASSERT_TRUE(WriteFileAtomically(dir.path() + "/file", "x"));
    EXPECT_FALSE(EnsureDirectory(dir.path() + "/file"));
    EXPECT_EQ(DirectoryOf("/x/y"), "/x");
    // The root keeps its slash instead of becoming an empty string, and a bare name lies in the
    // current folder.
    EXPECT_EQ(DirectoryOf("/y"), "/");
    EXPECT_EQ(DirectoryOf("y"), ".");
}

TEST(AtomicFile, ReplacesWholeAndKeepsTheOldOnFailure) {
    test::TempDir dir;
    const std::string path = dir.path() + "/store.reg";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(path), 0600u);
    }
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "second");

    // Root writes into read-only folders anyway; Windows keeps no modes.
    if (test::kPosixFileModes && !test::RunAsRoot()) {
        namespace fs = std::filesystem;
        // Without write permission on the folder no temporary file can be made in it, so the write
        // fails before the old file is touched.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        // A fatal check would return here and leave the folder read-only, and then its files could
        // not be deleted.
        EXPECT_FALSE(WriteFileAtomically(path, "third"));
        fs::permissions(dir.path(), fs::perms::owner_all);
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, "second");
    }
    // Writing does not create missing folders; EnsureDirectory has to come first.
    EXPECT_FALSE(WriteFileAtomically(dir.path() + "/missing/x", "y"));
    EXPECT_FALSE(ReadWholeFile(dir.path() + "/missing/x", content));
}

TEST(AtomicFile, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("real")));
    struct Case {
        const char* what;
        const char* link;   // created in order: name -> target
        const char* target; // relative to the link's folder or absolute ("/" = in dir)
        const char* file;   // the file that must hold the content afterwards
    };
    // The order matters: "chain" points to "rel", which must exist by then. Both end at
    // real/rel.dat, so that file holds "new rel" first and "new chain" at the end.
    const Case cases[] = {
        {"relative link", "rel", "real/rel.dat", "real/rel.dat"},
        {"absolute link", "abs", "/real/abs.dat", "real/abs.dat"},
        {"dangling link: its target is created", "dangling", "real/new.dat", "real/new.dat"},
        {"link to a link", "chain", "rel", "real/rel.dat"},
    };
    ASSERT_TRUE(WriteFileAtomically(dir.file("real/rel.dat"), "old"));
    // Mode 0640 differs from the 0600 of a new file, so the check after the loop can tell a kept
    // mode from a fresh one.
    std::filesystem::permissions(dir.file("real/rel.dat"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(dir.file("real/abs.dat"), "old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target =
            c.target[0] == '/' ? dir.path() + c.target : std::string(c.target);
        std::string why;
        // A skip leaves the whole test, so the checks after the loop do not run where links cannot
        // be made.
        if (!test::MakeSymlink(target, dir.file(c.link), why)) GTEST_SKIP() << why;
        // Asked before the write, so for the dangling link the answer is a path where no file
        // exists yet.
        EXPECT_EQ(ResolveFileLinks(dir.file(c.link)), dir.file(c.file))
            << ResolveFileLinks(dir.file(c.link));
        ASSERT_TRUE(WriteFileAtomically(dir.file(c.link), std::string("new ") + c.link));
        // Renaming the new file onto the link's own path would turn the link into a plain file;
        // the link has to be followed first.
        EXPECT_TRUE(test::IsSymlink(dir.file(c.link)));
        std::string content;
        ASSERT_TRUE(ReadWholeFile(dir.file(c.file), content));
        EXPECT_EQ(content, std::string("new ") + c.link);
    }
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(dir.file("real/rel.dat")), 0640u) << "the target keeps its own mode";
    }
    // Every temporary file went where its target is, and none is left.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file("real")))
        ++entries;
    // The three are rel.dat, abs.dat and new.dat. A forgotten temporary file would be a fourth.
    EXPECT_EQ(entries, 3);
}

TEST(AtomicFile, OnlyStaleTemporaryFilesOfTheGivenFilesAreRemoved) {
    test::TempDir dir;
    const std::string store = dir.file("Tollwick.reg");
    const std::string log = dir.file("Tollwick.log");
    struct Case {
        const char* name;
        bool removed;
    };
    // A temporary name is the full file name, then .tmp- and exactly six letters or digits.
    // "short" has five, "toolong" has seven, and "a1.2c3" has six characters but one is a dot.
    const Case cases[] = {
        {"Tollwick.reg.tmp-a1B2c3", true},
        {"Tollwick.log.tmp-ZZZZZZ", true},
        {"Tollwick.reg", false},
        {"Tollwick.reg.bak", false},
        {"Tollwick.reg.tmp-short", false},
        {"Tollwick.reg.tmp-toolong", false},
        {"Tollwick.reg.backup", false},
        {"Other.reg.tmp-a1B2c3", false},
        {"Tollwick.reg.tmp-a1.2c3", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(WriteFileAtomically(dir.file(c.name), "x"));
    // A folder of that name is no file of ours.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("Tollwick.log.tmp-folder")));

    // The empty path is passed over. The result counts the files removed: one of the store and one
    // of the log.
    EXPECT_EQ(RemoveStaleTemporaryFiles({store, log, ""}), 2);
    for (const Case& c : cases) EXPECT_EQ(!PathExists(dir.file(c.name)), c.removed) << c.name;
    EXPECT_TRUE(PathExists(dir.file("Tollwick.log.tmp-folder")));
}

#ifdef _WIN32
// Windows renames the old file aside before the new one comes in: a writer
// killed between the two renames left it there.
TEST(AtomicFile, AnOldFileLeftAsideGoesBackWhereNoNewFileArrived) {
    test::TempDir dir;
    const std::string store = dir.file("Tollwick.reg");
    ASSERT_TRUE(WriteFileAtomically(store + ".old-Abc123", "old"));
    // Putting the old file back is not a removal, so the count is 0, yet the file set aside is
    // gone because it now bears its real name.
    EXPECT_EQ(RemoveStaleTemporaryFiles({store}), 0);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(store, content));
    EXPECT_EQ(content, "old");
    EXPECT_FALSE(PathExists(store + ".old-Abc123"));
    // Once the file is there, one left aside is only removed.
    ASSERT_TRUE(WriteFileAtomically(store + ".old-Def456", "older"));
    EXPECT_EQ(RemoveStaleTemporaryFiles({store}), 1);
    ASSERT_TRUE(ReadWholeFile(store, content));
    // The store keeps "old": a leftover must not overwrite a file that is already there.
    EXPECT_EQ(content, "old");
    EXPECT_FALSE(PathExists(store + ".old-Def456"));
}
#endif

TEST(AtomicFile, TemporaryFilesOfAFileBeingWrittenAreLeftAlone) {
    test::TempDir dir;
    const std::string log = dir.file("Tollwick.log");
    ASSERT_TRUE(WriteFileAtomically(log, "records"));
    ASSERT_TRUE(WriteFileAtomically(log + ".tmp-Abc123", "being written"));
    {
        // The inner block ends the writer's life and its lock with it, so the sweep further down
        // removes the very file that the child has to leave.
        LockedFile writer;
        ASSERT_TRUE(writer.open(log, false));
        // The lock is another process's.
        const int status = test::RunInChild({log}, [](const test::ChildArgs& args) {
            // The child's answer is its exit status: 0 if nothing was removed, 1 otherwise.
            return RemoveStaleTemporaryFiles({args[0]}) == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(PathExists(log + ".tmp-Abc123"));
    // Through a link, the temporary files beside its target are the ones removed.
    std::string why;
    if (!test::MakeSymlink(log, dir.file("link.log"), why)) GTEST_SKIP() << why;
    EXPECT_EQ(RemoveStaleTemporaryFiles({dir.file("link.log")}), 1);
    EXPECT_FALSE(PathExists(log + ".tmp-Abc123"));
}

} // namespace
} // namespace tollwick
