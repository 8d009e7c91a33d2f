// tollwick-sim run as its own process drives a monitor over the simulator backend.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "monitor/connection_monitor.h"
#include "platform/sim_remote_access.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

struct ToolResult {
    // Stays at -1 when the program could not be started, which no expected status equals.
    int status = -1;
    std::string out;
};

ToolResult RunTool(const std::vector<std::string>& args) {
    const std::string tool =
        std::string(TOLLWICK_BINARY_DIR) + "/tools/sim/tollwick-sim" + TOLLWICK_EXECUTABLE_SUFFIX;
    test::ChildProcess process;
    ToolResult result;
    if (!process.StartProgram(tool, args)) return result;
    // The output is read before the wait: a child blocked on a full pipe would never exit.
    result.out = process.Output();
    result.status = process.Wait();
    return result;
}

// Dials through the tool and returns the handle it printed. An empty output is read as 0, because
// stoul would throw on it and hide the failed expectation above.
RemoteHandle Dial(const std::vector<std::string>& args) {
    std::vector<std::string> all{"dial"};
    all.insert(all.end(), args.begin(), args.end());
    ToolResult r = RunTool(all);
    EXPECT_EQ(r.status, 0) << "is tollwick-sim built?";
    return static_cast<RemoteHandle>(std::stoul(r.out.empty() ? "0" : r.out));
}

// Sets up the monitor and the tool on one state folder: the monitor's backend gets the path
// directly, the tool finds it in TOLLWICK_SIM_DIR. The callbacks count each report by handle, so a
// repeated report shows as a 2.
class SimDrivenMonitorTest : public ::testing::Test {
protected:
    SimDrivenMonitorTest() : access(dir.path()), monitor(&access) {
        monitor.SetTraceSink([](const char*) {});
        monitor.SetNewConnectionCallback([this](ConnectionHandle h) { ++news[h]; });
        monitor.SetDisconnectionCallback([this](ConnectionHandle h) {
            ++ends[h];
            // Nothing else here takes an ended call out of the monitor's table, and the test ends
            // by checking that the table is empty.
            monitor.RemoveConnection(h);
        });
    }

    // Polls as the heartbeat would (faster) until the condition holds; false
    // when it never does within the allowance.
    bool PollUntil(const std::function<bool()>& done, int allowanceMs = 8000) {
        // Only the sleeps are counted, so 8000 ms means 160 polls and the real wait is somewhat
        // longer.
        for (int waited = 0; waited < allowanceMs; waited += 50) {
            monitor.Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    test::TempDir dir;
    test::ScopedEnv env{"TOLLWICK_SIM_DIR", dir.path().c_str()};
    SimRemoteAccess access;
    CConnectionMonitor monitor;
    std::map<ConnectionHandle, int> news, ends;
};

TEST_F(SimDrivenMonitorTest, DialConnectHangUpAndDropAreEachReportedOnce) {
    // The delay leaves time for the first poll to see the call still dialling, which is what makes
    // it a new call and not one already connected.
    const RemoteHandle dialled = Dial({"Dialled", "--number", "4960000", "--area-code", "0161",
                                       "--use-area-code", "--connect-after", "3"});
    monitor.Poll();
    ASSERT_NE(monitor.FindConnection(dialled), nullptr);
    EXPECT_EQ(monitor.FindConnection(dialled)->phoneNumber, "(0161) 4960000");
    EXPECT_EQ(monitor.FindConnection(dialled)->alreadyConnected, 0);
    ASSERT_TRUE(PollUntil([&] { return news[dialled] == 1; }));

    const RemoteHandle upBefore = Dial({"Up Before", "--connect-after", "0"});
    monitor.Poll();
    // The first poll that saw this call found it connected, hence the flag. It is still reported
    // as new, once.
    EXPECT_EQ(monitor.FindConnection(upBefore)->alreadyConnected, 1);
    EXPECT_EQ(monitor.FindConnection(upBefore)->deviceType, "MODEM");
    ASSERT_TRUE(PollUntil([&] { return news[upBefore] == 1; }));
    EXPECT_EQ(monitor.GetActiveCount(), 2);

    // One call is ended by name and one by handle. A hang-up passes through the disconnected state
    // while a drop makes the call vanish, and each must give a single report.
    ASSERT_EQ(RunTool({"hangup", "Dialled"}).status, 0);
    ASSERT_TRUE(PollUntil([&] { return ends[dialled] == 1; }));
    ASSERT_EQ(RunTool({"drop", std::to_string(upBefore)}).status, 0);
    ASSERT_TRUE(PollUntil([&] { return ends[upBefore] == 1; }));

    // A hang-up asked for by Tollwick ends the simulated call.
    const RemoteHandle ours = Dial({"Ours", "--connect-after", "0"});
    ASSERT_TRUE(PollUntil([&] { return news[ours] == 1; }));
    monitor.HangUp(*monitor.FindConnection(ours));
    ASSERT_TRUE(PollUntil([&] { return ends[ours] == 1; }));

    // A dial that fails is never reported.
    const RemoteHandle failed = Dial({"Failing", "--connect-after", "30"});
    // The monitor has to see the call dialling before it fails; otherwise the test would prove
    // nothing about a failed dial.
    monitor.Poll();
    ASSERT_EQ(RunTool({"fail", "Failing"}).status, 0);

    // Polls across the release delay report nothing more.
    PollUntil([] { return false; }, 1500);
    // Whole maps are compared, so a report for any other handle fails too. Indexing a map adds the
    // key, which is why the failed handle is looked up with count and never with brackets.
    EXPECT_EQ(news, (std::map<ConnectionHandle, int>{{dialled, 1}, {upBefore, 1}, {ours, 1}}));
    EXPECT_EQ(ends, (std::map<ConnectionHandle, int>{{dialled, 1}, {upBefore, 1}, {ours, 1}}));
    EXPECT_EQ(news.count(failed), 0u);
    EXPECT_EQ(monitor.GetTableSize(), 0u);
    EXPECT_EQ(RunTool({"list"}).out, "");
}

} // namespace
} // namespace tollwick
