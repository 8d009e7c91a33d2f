/*
 * Runs the monitor's new-connection and disconnection reports through ConnectionEvents and records
 * what reaches the window-side hooks. A scripted backend supplies the calls, Poll makes the
 * monitor notice them, and ConnectionEvents then updates its slots and calls the hooks. When a
 * call ends, its data is copied, the entry leaves the monitor, the copy is posted, and then the
 * status dialog hook is told. The cases pin that order as well as slot reuse and the once-only
 * announcement of unregistered names.
 */
#include "monitor/connection_events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/fake_remote_access.h"

namespace tollwick {
namespace {

using namespace remote_state;
using test::FakeRemoteAccess;

// One finished call as handed on. The copy is owned here, so it can be inspected after the monitor
// has dropped its entry; slot is empty when the call held none.
struct Posted {
    std::optional<std::size_t> slot;
    std::unique_ptr<ActiveConnection> copy;
};

// The two callbacks wired to a monitor over the scripted backend, with every
// window-side hook recorded.
class ConnectionEventsTest : public ::testing::Test {
protected:
    // Hooks() runs before the recording members below are constructed. That works because the
    // lambdas only capture this and touch those members later, when a poll reports something.
    ConnectionEventsTest() : monitor(&access), events(monitor, Hooks()) {
        monitor.SetTraceSink([](const char*) {});
        events.Connect();
    }

    ConnectionEventHooks Hooks() {
        ConnectionEventHooks hooks;
        hooks.activeCountChanged = [this](int count) { counts.push_back(count); };
        hooks.isRegistered = [this](const std::string& name) { return registered.count(name) > 0; };
        // The result tells a new name from a repeat, which the single announcement for each name
        // depends on.
        hooks.addUnregistered = [this](const std::string& name) {
            for (const std::string& n : unregistered)
                if (n == name) return false;
            unregistered.push_back(name);
            return true;
        };
        hooks.unregisteredEntryAdded = [this](const std::string& name) {
            messages.push_back(name);
        };
        hooks.connectionEnded = [this](const ActiveConnection& copy) {
            // The entry has already left the monitor when the dialog is told.
            endedWhileTracked.push_back(monitor.FindConnection(copy.hConnection) != nullptr);
            endedNames.push_back(copy.entryName);
        };
        hooks.postFinishedCall = [this](std::optional<std::size_t> slot,
                                        std::unique_ptr<ActiveConnection> copy) {
            posted.push_back({slot, std::move(copy)});
        };
        return hooks;
    }

    // Two polls are needed: the first only enters the call in the table as pending, the second
    // makes it active and reports it.
    void Connect(RemoteHandle h, const std::string& entry) {
        access.Add(h, entry, kConnected);
        monitor.Poll();
        monitor.Poll();
    }
    void End(RemoteHandle h) {
        access.Vanish(h);
        monitor.Poll();
    }

    FakeRemoteAccess access;
    CConnectionMonitor monitor;
    ConnectionEvents events;
    std::set<std::string> registered{"Work"};
    std::vector<std::string> unregistered;
    std::vector<std::string> messages;
    std::vector<int> counts;
    std::vector<bool> endedWhileTracked;
    std::vector<std::string> endedNames;
    std::vector<Posted> posted;
};

TEST_F(ConnectionEventsTest, FreedSlotIsReusedLowestFirstWithItsWarningCleared) {
    const ConnectionSlots& slots = events.Slots();
    Connect(10, "Work"); // P
    Connect(20, "Work"); // Q
    ASSERT_EQ(slots.Count(), 2u);
    EXPECT_EQ(slots.Handle(0), 10u);
    EXPECT_EQ(slots.Handle(1), 20u);
    // Both slots are marked, so that the checks after End show the flag cleared for the freed slot
    // alone.
    events.Slots().SetWarned(0, true);
    events.Slots().SetWarned(1, true);

    End(10);
    // Handle 0 marks a free slot; the slot itself stays, so Count remains 2.
    EXPECT_EQ(slots.Handle(0), 0u);
    EXPECT_FALSE(slots.IsWarned(0));
    EXPECT_TRUE(slots.IsWarned(1));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].slot, std::optional<std::size_t>(0));

    Connect(30, "Work");
    EXPECT_EQ(slots.Count(), 2u);
    EXPECT_EQ(slots.Handle(0), 30u);
    EXPECT_FALSE(slots.IsWarned(0));
    // Two calls come up, 10 ends, and 30 comes up: 1, 2, 1, 2.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(ConnectionEventsTest, UnregisteredEntryIsListedAndAnnouncedOnce) {
    Connect(1, "Holiday");
    End(1);
    Connect(2, "Holiday");
    Connect(3, "holiday"); // another name: names compare case-sensitively
    Connect(4, "Work");
    EXPECT_EQ(unregistered, (std::vector<std::string>{"Holiday", "holiday"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Holiday", "holiday"}));
}

TEST_F(ConnectionEventsTest, EndedCallLeavesTheMonitorBeforeItIsHandedOn) {
    access.SetPhonebook("Work", {"020", "7946000", kUseCountryAndAreaCodes});
    Connect(5, "Work");
    // Set on the tracked entry to show that the copy carries the cost gathered during the call.
    monitor.FindConnection(5)->callCost = 0.5f;
    End(5);

    EXPECT_EQ(monitor.GetTableSize(), 0u);
    EXPECT_EQ(endedWhileTracked, (std::vector<bool>{false}));
    ASSERT_EQ(posted.size(), 1u);
    const ActiveConnection& copy = *posted[0].copy;
    EXPECT_EQ(copy.hConnection, 5u);
    EXPECT_EQ(copy.entryName, "Work");
    EXPECT_EQ(copy.phoneNumber, "(020) 7946000");
    EXPECT_EQ(copy.callCost, 0.5f);
    EXPECT_EQ(copy.ended, 1);
}

TEST_F(ConnectionEventsTest, DisconnectionWithoutASlotStillHandsOnTheCopy) {
    Connect(5, "Work");
    // Release takes the connection handle, not the slot index; handle 5 sits in slot 0.
    events.Slots().Release(5); // as if its slot had been lost
    // The flag is set on the now free slot, so that a stray clearing of slot 0 would be noticed.
    events.Slots().SetWarned(0, true);
    End(5);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].slot.has_value());
    EXPECT_EQ(posted[0].copy->entryName, "Work");
    EXPECT_TRUE(events.Slots().IsWarned(0)); // no slot changed
}

TEST_F(ConnectionEventsTest, PollInsideTheStatusDialogSeesNoEndedEntry) {
    Connect(1, "Work");
    Connect(2, "Work");
    ConnectionEventHooks hooks = Hooks();
    // An open status dialog shows a box whose loop keeps ticking.
    int inner = 0;
    hooks.connectionEnded = [&](const ActiveConnection&) {
        ++inner;
        monitor.Poll();
    };
    ConnectionEvents withDialog(monitor, std::move(hooks));
    // This object did not see the calls come up, so its own slots are filled by hand.
    withDialog.Slots().Assign(1);
    withDialog.Slots().Assign(2);
    // Connecting last puts these callbacks in place of the fixture's, so each ending is posted
    // once and not twice.
    withDialog.Connect();
    access.Vanish(1);
    access.Vanish(2);
    monitor.Poll();
    // One outer poll reports the end of 1; the poll inside that dialog reports 2. Neither is
    // reported again when the outer pass resumes.
    EXPECT_EQ(inner, 2);
    ASSERT_EQ(posted.size(), 2u);
    // Each call is handed off (its end fixed) before the dialog hears of it:
    // 1 is posted before the inner poll ends 2.
    EXPECT_EQ(posted[0].copy->hConnection, 1u);
    EXPECT_EQ(posted[1].copy->hConnection, 2u);
    EXPECT_EQ(monitor.GetTableSize(), 0u);
}

} // namespace
} // namespace tollwick
