// The connection monitor over the pppd backend on a fixture tree: the life
// cycles of real pppd links, call by call.

#include <gtest/gtest.h>

#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "pppd_fixture.h"

namespace tollwick {
namespace {

namespace fs = std::filesystem;

class PppdLifeCycleTest : public test::PppdFixtureTest {
protected:
    PppdLifeCycleTest() {
        monitor.SetTraceSink([](const char*) {});
        monitor.SetNewConnectionCallback([this](ConnectionHandle h) {
            const ActiveConnection* c = monitor.FindConnection(h);
            calls.push_back({c->entryName, Second(c->startTime), {}, c->alreadyConnected != 0});
        });
        monitor.SetDisconnectionCallback([this](ConnectionHandle h) {
            const ActiveConnection* c = monitor.FindConnection(h);
            for (Call& call : calls)
                if (call.start == Second(c->startTime) && call.entry == c->entryName)
                    call.end = Second(clock.now());
            monitor.RemoveConnection(h);
        });
    }

    // One heartbeat: a poll, then a second passes.
    void Poll(int times = 1) {
        for (int i = 0; i < times; ++i) {
            monitor.Poll();
            clock.advanceSeconds(1);
            nowMs += 1000;
        }
    }
    // Seconds since the first poll.
    long long Second(DateTime t) const { return (t - t0).totalSecondsRounded(); }

    struct Call {
        std::string entry;
        long long start = 0;
        std::optional<long long> end;
        bool alreadyConnected = false;
    };

    DateTime t0 = DateTime::fromFields(2026, 3, 2, 9, 0, 0);
    ManualClock clock{t0};
    ScopedClock scopedClock{clock};
    PppdRemoteAccess access{settings};
    CConnectionMonitor monitor{&access};
    std::vector<Call> calls;
};

// Debian's provider peer redials under persist: an attempt whose line
// connects but whose authentication fails is a call that ends with its
// interface, and every later attempt is a call of its own.
TEST_F(PppdLifeCycleTest, EveryAttemptThatConnectsIsOneCallEndingWithItsInterface) {
    Process(500, "pppd", {"/usr/sbin/pppd", "call", "provider"});
    Poll(2); // dialling: no pid file, nothing seen
    PidFile("ppp0.pid", "500\n");
    Interface("ppp0", "0x1090", 7);
    Poll(2); // second 2: seen device connected; second 3: active
    ASSERT_EQ(calls.size(), 1u);
    // Authentication fails: pppd closes the unit and removes its pid file.
    RemoveInterface("ppp0");
    fs::remove(settings.runDir + "/ppp0.pid");
    Poll(); // second 4
    ASSERT_TRUE(calls[0].end);
    EXPECT_EQ(*calls[0].end, 4) << "ends within one poll of the interface going";
    Poll(3); // holdoff and the next dial: no call

    // The next attempt connects and comes up, then the line drops.
    PidFile("ppp0.pid", "500\n");
    Interface("ppp0", "0x1090", 8);
    Poll(); // second 8
    Interface("ppp0", "0x10d1", 8);
    Poll(5);
    RemoveInterface("ppp0");
    Poll(); // second 14
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].entry, "provider");
    EXPECT_EQ(calls[1].start, 8) << "timed from its own device connection";
    EXPECT_FALSE(calls[1].alreadyConnected);
    EXPECT_EQ(calls[1].end, std::optional<long long>(14));

    // pppd gives up: nothing more is reported.
    EndProcess(500);
    Poll(2);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(monitor.GetActiveCount(), 0);
    EXPECT_EQ(monitor.GetTableSize(), 0u);
}

// A link that goes down while its interface stays, or whose unit is replaced
// between two polls, ends; the next one is a new call from its own start.
TEST_F(PppdLifeCycleTest, ARedialIsASecondCall) {
    Process(510, "pppd", {"pppd", "call", "provider", "linkname", "isp"});
    PidFile("ppp-isp.pid", "510\nppp0\n");
    Interface("ppp0", "0x10d1", 3); // up before the first poll: already connected
    Poll(3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].alreadyConnected);
    Interface("ppp0", "0x1090", 3); // down, still there
    Poll();                         // second 3
    EXPECT_EQ(calls[0].end, std::optional<long long>(3));
    Poll(2);
    EXPECT_EQ(calls.size(), 1u) << "the interface left down is not a new link";

    Interface("ppp0", "0x10d1", 4); // a fresh unit of the same name
    Poll(3);                        // seconds 6, 7, 8
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].start, 6);
    EXPECT_FALSE(calls[1].alreadyConnected);
    // Replaced between two polls: one call ends, the next starts.
    Interface("ppp0", "0x10d1", 5);
    Poll(3); // seconds 9, 10, 11
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].end, std::optional<long long>(9));
    EXPECT_EQ(calls[2].start, 10);
    EXPECT_EQ(monitor.GetActiveCount(), 1);
}

// In demand mode the interface is up while the line is idle; the call is
// the stretch in which the peer delivers packets, ended by pppd's idle time.
TEST_F(PppdLifeCycleTest, AnIdleDemandInterfaceIsNoCall) {
    Process(520, "pppd", {"pppd", "call", "ondemand"});
    PidFile("ppp0.pid", "520\n");
    Interface("ppp0", "0x10d1", 9);
    Counters("ppp0", 0, 0);
    Poll(3);
    Counters("ppp0", 0, 4); // packets waiting to go out: pppd starts dialling
    Poll(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(monitor.GetActiveCount(), 0);

    Counters("ppp0", 3, 9); // the link is up: the peer answers
    Poll();                 // second 6
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, "ondemand");
    EXPECT_EQ(calls[0].start, 6);
    Counters("ppp0", 10, 20);
    Poll(); // second 7: the last packets
    clock.advanceSeconds(118);
    nowMs += 118'000;
    Poll(); // second 126: idle for 119 s
    EXPECT_FALSE(calls[0].end);
    Poll(); // second 127: pppd's idle time of 120 s has passed
    EXPECT_EQ(calls[0].end, std::optional<long long>(127));

    Poll(5); // idle again: no call
    EXPECT_EQ(calls.size(), 1u);
    Counters("ppp0", 11, 20);
    Poll(); // a second link
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace tollwick
