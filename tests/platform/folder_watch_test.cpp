/*
 * Tests a watch that tells whether a folder's entries have changed since the last look. Check
 * answers Changed once for whatever happened, then Unchanged, and Unknown while there is nothing
 * it can watch. The same object goes on when its folder vanishes and returns. Once the caller has
 * taken the wait handle, changes inside the folder show up in Check after a call to Collect.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/folder_watch.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FolderWatch, EveryChangeOfAnEntryIsSeenOnceAndNothingElse) {
    struct Case {
        const char* what;
        // Empty lets a name of any kind count. With .pid, a new utmp goes unnoticed while ppp0.pid
        // is reported.
        const char* suffix;
        std::function<void(const std::string& dir)> change;
        FolderChange expected;
    } cases[] = {
        {"nothing", "", [](const std::string&) {}, FolderChange::Unchanged},
        {"a file created", "", [](const std::string& d) { Write(d + "/new", "x"); },
         FolderChange::Changed},
        {"a file written in place", "", [](const std::string& d) { Write(d + "/old", "y"); },
         FolderChange::Changed},
        {"a file replaced by rename", "",
         [](const std::string& d) {
             // Creating, writing and renaming are several events in the folder, yet together they
             // must come out as one Changed.
             Write(d + "/.old.tmp", "z");
             std::rename((d + "/.old.tmp").c_str(), (d + "/old").c_str());
         },
         FolderChange::Changed},
        {"a file removed", "", [](const std::string& d) { fs::remove(d + "/old"); },
         FolderChange::Changed},
        {"a file of another kind", ".pid", [](const std::string& d) { Write(d + "/utmp", "u"); },
         FolderChange::Unchanged},
        {"a file of the kind watched", ".pid",
         [](const std::string& d) { Write(d + "/ppp0.pid", "7\n"); }, FolderChange::Changed},
        {"a file in a folder inside", "",
         [](const std::string& d) { Write(d + "/inner/file", "i"); }, FolderChange::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        Write(dir.file("old"), "o");
        fs::create_directory(dir.file("inner"));
        FolderWatch watch(dir.path(), c.suffix);
        ASSERT_TRUE(watch.Watching());
        // What was there before the watch is read once.
        EXPECT_EQ(watch.Check(), FolderChange::Changed);
        // The first look has used up the initial reading, so a Changed further down can come from
        // the case's own change alone.
        EXPECT_EQ(watch.Check(), FolderChange::Unchanged);
        c.change(dir.path());
        test::AwaitChangeNotices();
        EXPECT_EQ(watch.Check(), c.expected);
        EXPECT_EQ(watch.Check(), FolderChange::Unchanged);
    }
}

// A folder that is not there cannot be watched: Unknown until it is, then
// read once. One that goes is seen going, and watched again when it is back.
TEST(FolderWatch, AFolderThatComesAndGoesIsWatchedWhenItIsThere) {
    test::TempDir root;
    const std::string dir = root.file("state");
    FolderWatch watch(dir);
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(watch.Check(), FolderChange::Unknown);

    fs::create_directory(dir);
    // Check itself tries again to watch the folder; nothing else is called between its creation
    // and this.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unchanged);

    fs::remove_all(dir);
    TOLLWICK_SKIP_ON_WINDOWS(
        "Wine keeps a removed folder until the watch's handle closes, with no change "
        "reported and no deletion pending (Windows refuses to open such a folder)");
    // The loss is told once as a change, and from then on the state is Unknown.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unknown);

    fs::create_directory(dir);
    Write(dir + "/file", "f");
    test::AwaitChangeNotices();
    // The folder's return and the new file in it are told as a single change.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unchanged);

    // Moved away: the path is watched afresh.
    fs::rename(dir, root.file("moved"));
    // The path is what counts: the folder lives on under its new name, but the answers are the
    // same as after a removal.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unknown);

    // The folder exists, so Unknown comes from the false in the call: such a watch is never set
    // up.
    FolderWatch unwatched(root.path(), {}, false);
    EXPECT_EQ(unwatched.Check(), FolderChange::Unknown);
}

// A watch whose handle the caller waits on reads only when told to collect:
// a change is told by the first look after it was collected.
TEST(FolderWatch, AWatchWaitedOnTellsWhatWasCollected) {
    test::TempDir root;
    const std::string dir = root.file("state");
    fs::create_directory(dir);
    FolderWatch watch(dir);
    if (watch.TakeWaitHandle() == kNoHandle) GTEST_SKIP() << "no handle to wait on here";
    // The initial reading is told without a Collect, even though the handle has been taken.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unchanged);

    Write(dir + "/file", "f");
    EXPECT_EQ(watch.Check(), FolderChange::Unchanged) << "not collected yet";
    watch.Collect();
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unchanged);

    fs::remove_all(dir);
    watch.Collect();
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    EXPECT_EQ(watch.Check(), FolderChange::Unknown);
    fs::create_directory(dir);
    // A folder that returns is found by Check without a Collect, since no watch was in place to
    // gather notices.
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
    Write(dir + "/file", "g");
    // Collecting works for the new watch as well, without taking the handle again.
    watch.Collect();
    EXPECT_EQ(watch.Check(), FolderChange::Changed);
}

} // namespace
} // namespace tollwick
