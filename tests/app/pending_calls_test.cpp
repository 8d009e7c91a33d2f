// Calls that end while the log's disk is full are kept through the end of
// Tollwick and logged first by the next start.

#include <sys/stat.h>
#include <unistd.h>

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

} // namespace
} // namespace tollwick
