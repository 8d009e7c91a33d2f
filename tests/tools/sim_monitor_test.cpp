// tollwick-sim run as its own process drives a monitor over the simulator backend.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "monitor/connection_monitor.h"
#include "platform/posix/sim_remote_access.h"
#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. Handing it to posix_spawn gives the tool the
// TOLLWICK_SIM_DIR that the fixture has set.
extern char** environ;

namespace tollwick {
namespace {

// A status of -1 means the tool did not start or did not exit normally.
struct ToolResult {
    int status = -1;
    std::string out;
};

// Starts the tool with its standard output on a pipe, reads until the pipe closes, then collects
// the exit status. Standard error is not captured.
ToolResult RunTool(const std::vector<std::string>& args) {
    const std::string tool = std::string(TOLLWICK_BINARY_DIR) + "/tools/sim/tollwick-sim";
    // These pointers borrow from tool and args, which outlive the spawn. The array must end in a
    // null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the loop: while it is open, read would
    // wait for more and never see the end of the output.
    close(fds[1]);
    ToolResult result;
    char buffer[256];
    // Reading comes before waitpid, because a child that fills the pipe blocks until someone
    // empties it and would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    // With no child started there is nothing to wait for, and pid may not name one.
    if (spawned != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RemoteHandle Dial(const std::vector<std::string>& args) {
    std::vector<std::string> all{"dial"};
    all.insert(all.end(), args.begin(), args.end());
    ToolResult r = RunTool(all);
    EXPECT_EQ(r.status, 0) << "is tollwick-sim built?";
    // std::stoul stops at the newline after the handle but throws on an empty string, so no output
    // becomes handle 0 after the failed expectation above.
    return static_cast<RemoteHandle>(std::stoul(r.out.empty() ? "0" : r.out));
}

class SimDrivenMonitorTest : public ::testing::Test {
protected:
    // The monitor's backend gets the folder directly and the tool gets it from the environment;
    // both must name the same one. access is declared before monitor because monitor is given its
    // address.
    SimDrivenMonitorTest() : access(dir.path()), monitor(&access) {
        monitor.SetTraceSink([](const char*) {});
        monitor.SetNewConnectionCallback([this](ConnectionHandle h) { ++news[h]; });
        monitor.SetDisconnectionCallback([this](ConnectionHandle h) {
            ++ends[h];
            // The callback takes the ended call out of the monitor's table, which the test expects
            // to find empty at the end.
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
    const RemoteHandle dialled = Dial({"Dialled", "--number", "4960000", "--area-code", "0161",
                                       "--use-area-code", "--connect-after", "0.6"});
    // This poll falls within the 0.6 s of dialling, so the monitor sees the call before it
    // connects and alreadyConnected stays 0. The next call is up when first seen and gets 1.
    monitor.Poll();
    ASSERT_NE(monitor.FindConnection(dialled), nullptr);
    EXPECT_EQ(monitor.FindConnection(dialled)->phoneNumber, "(0161) 4960000");
    EXPECT_EQ(monitor.FindConnection(dialled)->alreadyConnected, 0);
    ASSERT_TRUE(PollUntil([&] { return news[dialled] == 1; }));

    const RemoteHandle upBefore = Dial({"Up Before", "--connect-after", "0"});
    monitor.Poll();
    EXPECT_EQ(monitor.FindConnection(upBefore)->alreadyConnected, 1);
    EXPECT_EQ(monitor.FindConnection(upBefore)->deviceType, "MODEM");
    ASSERT_TRUE(PollUntil([&] { return news[upBefore] == 1; }));
    EXPECT_EQ(monitor.GetActiveCount(), 2);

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
    // Lets the monitor see the call while it is dialling, so the missing report later is not just
    // a call it never met.
    monitor.Poll();
    ASSERT_EQ(RunTool({"fail", "Failing"}).status, 0);

    // Polls across the release delay report nothing more.
    PollUntil([] { return false; }, 1500);
    // Comparing whole maps also catches a report for an unexpected handle. The failed call is
    // looked up with count because operator[] would add an entry for it.
    EXPECT_EQ(news, (std::map<ConnectionHandle, int>{{dialled, 1}, {upBefore, 1}, {ours, 1}}));
    EXPECT_EQ(ends, (std::map<ConnectionHandle, int>{{dialled, 1}, {upBefore, 1}, {ours, 1}}));
    EXPECT_EQ(news.count(failed), 0u);
    EXPECT_EQ(monitor.GetTableSize(), 0u);
    EXPECT_EQ(RunTool({"list"}).out, "");
}

} // namespace
} // namespace tollwick
