// Calls that end while the log's disk is full are kept through the end of
// Tollwick and logged first by the next start.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calllog/finished_call_queue.h"
#include "calllog/pending_calls.h"
#include "platform/paths.h"

#include "calllog/small_disk.h"
#include "support/app_fixture.h"

namespace tollwick {
namespace {

class PendingCallsTest : public test::AppFixture {};

TEST_F(PendingCallsTest, CallsEndedOnAFullDiskBeforeExitAreLoggedAtTheNextStart) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    // The log's folder lives on the small disk.
    ASSERT_EQ(::mkdir(dir_.file("data").c_str(), 0700), 0);
    std::string diskPath = disk.file("");
    diskPath.pop_back();
    ASSERT_EQ(::symlink(diskPath.c_str(), dir_.file("data/Tollwick").c_str()), 0);

    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    disk.fill();
    Dial(1, "Home");
    clock_.advanceSeconds(90);
    HangUp(1);
    Dial(2, "Work");
    clock_.advanceSeconds(30);
    HangUp(2);
    ASSERT_TRUE(WaitFor([&] { return app_->QueuedFinishedCalls() == 2; }));
    app_->DrainFinishedCallsAtExit(); // as the main window does when Tollwick ends
    EXPECT_EQ(app_->QueuedFinishedCalls(), 2u);
    app_.reset();

    ASSERT_EQ(::unlink(disk.file("filler").c_str()), 0);
    app_ = std::make_unique<CTollwickApp>();
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // Logged during start-up, before any event is handled.
    const std::vector<CallRecord> logged = LoggedCalls();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].entryName, "Home");
    EXPECT_EQ((logged[0].endTime - logged[0].startTime).totalSecondsRounded(), 90);
    EXPECT_EQ(logged[1].entryName, "Work");
    EXPECT_EQ(app_->QueuedFinishedCalls(), 0u);
}

TEST_F(PendingCallsTest, ACallThatCanBeKeptNowhereIsToldInABox) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // Neither the log's folder nor any pending place takes a file.
    const std::string logFolder = dir_.file("data") + "/Tollwick";
    ASSERT_EQ(::mkdir(dir_.file("data").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(logFolder.c_str(), 0700), 0);
    ASSERT_EQ(::rmdir(logFolder.c_str()), 0);
    ASSERT_EQ(::close(::open(logFolder.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    for (const std::string& place : PendingCallPaths(LogPath())) {
        EnsureDirectory(DirectoryOf(place), 0700);
        ::mkdir(place.c_str(), 0700);
    }
    Dial(1, "Home");
    HangUp(1);
    ASSERT_TRUE(WaitFor([&] { return boxes_.Shown().size() == 2; }));
    EXPECT_TRUE(boxes_.Shown()[0].text.contains("nor kept anywhere else on disk"))
        << boxes_.Shown()[0].text.toStdString();
    EXPECT_EQ(boxes_.Shown()[1].text.toStdString(), kCallNotLoggedText);
    EXPECT_EQ(app_->QueuedFinishedCalls(), 1u) << "held in memory";
    app_->DrainFinishedCalls();
    ::unlink(logFolder.c_str());
    app_->DrainFinishedCalls();
    EXPECT_EQ(LoggedCalls().size(), 1u);
    EXPECT_EQ(boxes_.Shown().size(), 2u) << "told once";
}

} // namespace
} // namespace tollwick
