/*
 * Drives the connection monitor through scripted backend states and checks its table, its reports
 * and its cursor. Each Poll lists the backend's connections, asks for their status and compares
 * them with the table. A call enters as pending, becomes active on a later poll once it is
 * connected, and is reported as ended when it drops or vanishes. Removing the ended entry is left
 * to the disconnection callback. Callbacks run inside Poll and may poll again, so several cases
 * check that nested polls neither repeat nor lose a report.
 */
#include "monitor/connection_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/fake_remote_access.h"

namespace tollwick {
namespace {

using namespace remote_state;
using test::FakeRemoteAccess;

// A monitor over the scripted backend that records its reports and trace lines.
class MonitorTest : public ::testing::Test {
protected:
    // Installs the manual clock and records the reports in order. Tests add behaviour through
    // onNew and onEnd instead of replacing the callbacks, so the events list stays complete.
    MonitorTest() : clockScope(clock), monitor(&access) {
        monitor.SetNewConnectionCallback([this](ConnectionHandle h) {
            events.push_back("new " + std::to_string(h));
            if (onNew) onNew(h);
        });
        monitor.SetDisconnectionCallback([this](ConnectionHandle h) {
            events.push_back("end " + std::to_string(h));
            // A test's own onEnd takes over the removal too. Without RemoveConnection the finished
            // entry stays in the table.
            if (onEnd)
                onEnd(h);
            else
                monitor.RemoveConnection(h);
        });
        monitor.SetTraceSink([this](const char* line) { trace += line; });
        // Keeps the wait short for the case where the backend never releases a handle.
        monitor.SetReleaseWait(std::chrono::milliseconds(20));
    }

    // Must be declared before clockScope, which is constructed from it and has to be destroyed
    // first.
    ManualClock clock{DateTime::fromFields(2026, 3, 2, 9, 0, 0)};
    ScopedClock clockScope;
    FakeRemoteAccess access;
    CConnectionMonitor monitor;
    std::vector<std::string> events;
    std::string trace;
    std::function<void(ConnectionHandle)> onNew;
    std::function<void(ConnectionHandle)> onEnd;
};

TEST_F(MonitorTest, TwoCallsAlreadyUpNeedTheRetryWithTheReportedCount) {
    access.Add(11, "Work", kConnected);
    access.Add(12, "Home", kConnected);

    monitor.Poll();
    // The first request has room for one connection. The backend reports two, so the list is asked
    // for again with that size.
    EXPECT_EQ(access.enumCapacities, (std::vector<std::size_t>{1, 2}));
    ASSERT_EQ(monitor.GetTableSize(), 2u);
    for (ConnectionHandle h : {11u, 12u}) {
        const ActiveConnection* entry = monitor.FindConnection(h);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->alreadyConnected, 1);
        // A pending entry also has ended set to 1, so this flag alone does not mean that a call
        // was up and finished.
        EXPECT_EQ(entry->ended, 1);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(monitor.GetActiveCount(), 0);

    // Moves time on between the polls, so that the start time checked below can only be that of
    // the second poll.
    clock.advanceSeconds(1);
    monitor.Poll();
    // Room is asked for one more than the two entries already tracked.
    EXPECT_EQ(access.enumCapacities.back(), 3u);
    EXPECT_EQ(events, (std::vector<std::string>{"new 11", "new 12"}));
    EXPECT_EQ(monitor.GetActiveCount(), 2);
    EXPECT_EQ(monitor.FindConnection(11)->startTime, clock.now());
}

TEST_F(MonitorTest, DialledCallIsTimedFromDeviceConnectedAndReportedOnceEachWay) {
    // First seen while still dialling, unlike the case above, so alreadyConnected stays 0.
    access.Add(5, "ISP", kPortOpened, "modem", "ttyS0");
    access.SetPhonebook("ISP", {"01632", "960123", kUseCountryAndAreaCodes});

    monitor.Poll();
    const ActiveConnection* pending = monitor.FindConnection(5);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->alreadyConnected, 0);
    EXPECT_EQ(pending->phoneNumber, "(01632) 960123");
    EXPECT_EQ(pending->deviceType, "modem");
    EXPECT_EQ(pending->deviceName, "ttyS0");
    EXPECT_EQ(monitor.GetCurrentConnection(), nullptr);

    // These 20 seconds of dialling must not count towards the call.
    clock.advanceSeconds(20);
    access.SetState(5, kDeviceConnected);
    monitor.Poll();
    EXPECT_EQ(monitor.FindConnection(5)->startTime, clock.now());
    EXPECT_EQ(monitor.FindConnection(5)->startInstant, clock.instant());
    EXPECT_EQ(monitor.GetCurrentConnection(), monitor.FindConnection(5));

    // The call is already active since the device connected, so reaching this state must not
    // report it a second time.
    access.SetState(5, kConnected);
    for (int i = 0; i < 3; ++i) monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 5"}));

    // Dropped: Disconnected for a few status queries before the handle is released.
    access.Drop(5, 3);
    // The first poll sees the drop and reports it; the second checks that nothing is repeated.
    monitor.Poll();
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 5", "end 5"}));
    EXPECT_EQ(trace, "New Connection\nDisconnection\n");
    EXPECT_EQ(monitor.GetTableSize(), 0u);
    EXPECT_EQ(monitor.GetCurrentConnection(), nullptr);
}

TEST_F(MonitorTest, DisconnectionIsReportedOnlyAfterTheHandleIsReleased) {
    access.Add(5, "ISP", kConnected);
    monitor.Poll();
    monitor.Poll();
    // Four status queries still answer Disconnected, so the monitor has to keep asking until the
    // handle turns invalid before it reports.
    access.Drop(5, 4);
    onEnd = [this](ConnectionHandle h) {
        RemoteConnectionStatus status;
        EXPECT_EQ(access.GetConnectStatus(h, status), remote_error::kInvalidHandle);
        monitor.RemoveConnection(h);
    };
    monitor.Poll();
    EXPECT_EQ(events.back(), "end 5");
}

TEST_F(MonitorTest, ReleaseThatNeverComesIsWaitedForBoundedlyThenReported) {
    access.Add(7, "ISP", kConnected);
    monitor.Poll();
    monitor.Poll();
    access.SetState(7, kDisconnected); // stays listed and never released

    // The wait runs out after the limit set in the fixture, and the end is reported although the
    // handle is still listed.
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 7", "end 7"}));
    EXPECT_EQ(monitor.GetTableSize(), 0u);

    // Still listed as Disconnected: ignored, not a new call.
    monitor.Poll();
    EXPECT_EQ(monitor.GetTableSize(), 0u);

    // The same handle up again is a new call.
    access.SetState(7, kConnected);
    // The handle starts afresh: one poll to enter it as pending, another to report it.
    monitor.Poll();
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 7", "end 7", "new 7"}));
}

TEST_F(MonitorTest, FailedDialIsNeverReportedAndLeavesNoEntry) {
    access.Add(3, "ISP", kConnectDevice);
    monitor.Poll();
    EXPECT_EQ(monitor.GetTableSize(), 1u);
    // The call drops before it was ever active, so its entry goes without either report.
    access.Drop(3, 2);
    monitor.Poll();
    monitor.Poll();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(monitor.GetActiveCount(), 0);
    EXPECT_FALSE(monitor.IsEntryActive("ISP"));
    EXPECT_EQ(monitor.GetTableSize(), 0u);
}

TEST_F(MonitorTest, PendingEntryThatVanishesIsDroppedWithoutReport) {
    access.Add(1, "A", kConnected);
    access.Add(2, "B", kOpenPort);
    monitor.Poll();
    monitor.Poll(); // A active and current, B pending after it
    access.Add(3, "C", kConnected);
    monitor.Poll();
    monitor.Poll();
    ASSERT_EQ(monitor.GetCurrentConnection()->hConnection, 1u);
    // B lies between A and C in the table, so dropping it shifts C; the walk from A must still
    // reach C.
    access.Vanish(2);
    monitor.Poll();
    EXPECT_EQ(monitor.GetTableSize(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"new 1", "new 3"}));
    EXPECT_EQ(monitor.GetNextConnection()->hConnection, 3u);
}

TEST_F(MonitorTest, ActiveEntryThatVanishesIsReportedOnce) {
    access.Add(9, "ISP", kConnected);
    monitor.Poll();
    monitor.Poll();
    access.Vanish(9);
    monitor.Poll();
    // The second poll finds no entry left and must stay silent.
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 9", "end 9"}));
    EXPECT_EQ(trace, "New Connection\nDisconnection\n");
}

TEST_F(MonitorTest, EnumerationFailureChangesNothing) {
    access.Add(1, "ISP", kConnected);
    monitor.Poll();
    monitor.Poll();
    access.FailEnumeration(668);
    // The call is really gone, yet a failed listing must not be taken for an empty one, so the
    // entry stays active.
    access.Vanish(1);
    monitor.Poll();
    EXPECT_EQ(monitor.GetActiveCount(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"new 1"}));
}

TEST_F(MonitorTest, StatusFailureSkipsTheCallWithoutEndingIt) {
    access.Add(1, "ISP", kConnected);
    monitor.Poll();
    monitor.Poll();
    // The call is still listed and only its status cannot be read, which is no proof that it
    // ended.
    access.FailStatus(1, 31);
    monitor.Poll();
    EXPECT_EQ(monitor.GetActiveCount(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"new 1"}));
}

TEST_F(MonitorTest, CursorFollowsEndsAndRemovals) {
    for (RemoteHandle h : {1u, 2u, 3u}) access.Add(h, "E" + std::to_string(h), kConnected);
    monitor.Poll();
    monitor.Poll();
    ASSERT_EQ(monitor.GetCurrentConnection()->hConnection, 1u);

    access.Vanish(1);
    monitor.Poll();
    // When the current call ends, the cursor moves to the next active one.
    EXPECT_EQ(monitor.GetCurrentConnection()->hConnection, 2u);
    EXPECT_EQ(monitor.GetNextConnection()->hConnection, 3u);
    EXPECT_EQ(monitor.GetNextConnection()->hConnection, 2u); // wraps
    // Going back from 2, the first entry, wraps to 3, the last.
    EXPECT_EQ(monitor.GetPreviousConnection()->hConnection, 3u);
    EXPECT_EQ(monitor.GetPreviousConnection()->hConnection, 2u);

    // Removing an entry before the current one keeps the same entry current.
    access.Add(4, "E4", kConnected);
    monitor.Poll();
    monitor.Poll();
    EXPECT_EQ(monitor.GetNextConnection()->hConnection, 3u);
    // Taking 2 out moves 3 from index 1 to index 0, so the cursor has to move down with it.
    monitor.RemoveConnection(2);
    EXPECT_EQ(monitor.GetCurrentConnection()->hConnection, 3u);

    access.Vanish(3);
    access.Vanish(4);
    monitor.Poll();
    // With no active entry left the cursor has no position, and the walk in both directions gives
    // null.
    EXPECT_EQ(monitor.GetCurrentIndex(), CConnectionMonitor::kNoCurrent);
    EXPECT_EQ(monitor.GetCurrentConnection(), nullptr);
    EXPECT_EQ(monitor.GetNextConnection(), nullptr);
    EXPECT_EQ(monitor.GetPreviousConnection(), nullptr);
}

TEST_F(MonitorTest, WalkSkipsFinishedEntriesLeftInTheTable) {
    for (RemoteHandle h : {1u, 2u, 3u}) access.Add(h, "E", kConnected);
    monitor.Poll();
    monitor.Poll();
    onEnd = [](ConnectionHandle) {}; // the finished entry stays in the table
    access.Vanish(1);
    monitor.Poll();
    ASSERT_EQ(monitor.GetCurrentConnection()->hConnection, 2u);
    // Entry 1 is still in the table before 2 but finished, so the walk back passes over it and
    // wraps to 3.
    EXPECT_EQ(monitor.GetPreviousConnection()->hConnection, 3u);
    EXPECT_EQ(monitor.GetNextConnection()->hConnection, 2u);
}

TEST_F(MonitorTest, IsEntryActiveOnlyForActiveEntriesAndCaseSensitive) {
    access.Add(1, "Dial Up", kPortOpened);
    monitor.Poll();
    EXPECT_FALSE(monitor.IsEntryActive("Dial Up")); // pending
    access.SetState(1, kConnected);
    // One poll is enough here because the entry is already in the table as pending.
    monitor.Poll();
    EXPECT_TRUE(monitor.IsEntryActive("Dial Up"));
    EXPECT_FALSE(monitor.IsEntryActive("dial up"));
    EXPECT_FALSE(monitor.IsEntryActive("Dial"));

    onEnd = [](ConnectionHandle) {}; // finished entry stays in the table
    access.Vanish(1);
    monitor.Poll();
    ASSERT_NE(monitor.FindConnection(1), nullptr);
    EXPECT_FALSE(monitor.IsEntryActive("Dial Up"));
}

TEST(PhoneNumberTextTest, AreaCodeOnlyWithTheOption) {
    struct Case {
        PhonebookEntry entry;
        const char* expected;
    } cases[] = {
        {{"0161", "4960000", kUseCountryAndAreaCodes}, "(0161) 4960000"},
        {{"0161", "4960000", 0}, "4960000"},
        {{"0161", "4960000", 0x10}, "4960000"},
        {{"", "4960000", kUseCountryAndAreaCodes}, "() 4960000"},
    };
    // The number is prefixed only when the area code option is set. Another option bit, 0x10, does
    // not count, and an empty area code still gets its brackets.
    for (const Case& c : cases) EXPECT_EQ(PhoneNumberText(c.entry), c.expected);
}

TEST_F(MonitorTest, UnreadablePhonebookEntryGivesEmptyNumber) {
    access.Add(1, "No Book", kConnected);
    monitor.Poll();
    // The backend was given no phonebook entry for this name; the call is tracked all the same.
    EXPECT_EQ(monitor.FindConnection(1)->phoneNumber, "");
}

TEST_F(MonitorTest, CopyLeavesSeenFlagAndRemoveForgetsTheEntry) {
    access.Add(1, "ISP", kConnected);
    access.SetPhonebook("ISP", {"", "123", 0});
    monitor.Poll();
    monitor.Poll();
    monitor.FindConnection(1)->callCost = 1.25f;

    ActiveConnection copy;
    // A marker value: seenThisPoll belongs to the monitor's own pass, so copying must leave the
    // target's value alone.
    copy.seenThisPoll = 7;
    ASSERT_TRUE(monitor.CopyConnection(1, copy));
    EXPECT_EQ(copy.seenThisPoll, 7);
    EXPECT_EQ(copy.hConnection, 1u);
    EXPECT_EQ(copy.entryName, "ISP");
    EXPECT_EQ(copy.phoneNumber, "123");
    EXPECT_EQ(copy.callCost, 1.25f);
    EXPECT_EQ(copy.alreadyConnected, 1);

    monitor.RemoveConnection(1);
    ActiveConnection untouched;
    // A failed copy must not touch the target, which this name would reveal.
    untouched.entryName = "kept";
    EXPECT_FALSE(monitor.CopyConnection(1, untouched));
    EXPECT_EQ(untouched.entryName, "kept");
    monitor.RemoveConnection(1); // not tracked: nothing
}

TEST_F(MonitorTest, HangUpAsksTheBackendWithTheHandle) {
    access.Add(42, "ISP", kConnected);
    monitor.Poll();
    monitor.HangUp(*monitor.FindConnection(42));
    EXPECT_EQ(access.hangUps, (std::vector<RemoteHandle>{42}));
}

TEST_F(MonitorTest, PollFromInsideCallbacksReportsEachCallOnce) {
    access.Add(1, "A", kConnected);
    access.Add(2, "B", kConnected);
    monitor.Poll();
    // The poll inside the report of 1 activates and reports 2, so the outer pass must not report 2
    // again when it resumes.
    onNew = [this](ConnectionHandle) { monitor.Poll(); };
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 1", "new 2"}));
    EXPECT_EQ(monitor.GetActiveCount(), 2);

    // Both vanish; the first report's handler polls (as a message box's loop
    // would) before it removes its entry.
    access.Vanish(1);
    access.Vanish(2);
    onEnd = [this](ConnectionHandle h) {
        // The entry goes first, so the nested poll has only 2 left to end.
        monitor.RemoveConnection(h);
        monitor.Poll();
    };
    monitor.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"new 1", "new 2", "end 1", "end 2"}));
    EXPECT_EQ(monitor.GetTableSize(), 0u);
}

TEST_F(MonitorTest, DropSeenByAPollInsideTheNewConnectionCallback) {
    access.Add(1, "A", kConnected);
    access.Add(2, "B", kConnected);
    monitor.Poll();
    // While the report of 1 runs, 2 drops and an inner poll handles it.
    onNew = [this](ConnectionHandle h) {
        if (h != 1) return;
        onNew = nullptr;
        access.SetState(2, kConnected);
        monitor.Poll(); // 2 becomes active here
        access.Vanish(2);
        monitor.Poll(); // and ends here
    };
    monitor.Poll();
    // Both reports for 2 come from the inner polls. The outer pass resumes with 2 already gone and
    // must neither report it again nor count it as active.
    EXPECT_EQ(events, (std::vector<std::string>{"new 1", "new 2", "end 2"}));
    EXPECT_EQ(monitor.GetActiveCount(), 1);
}

} // namespace
} // namespace tollwick
