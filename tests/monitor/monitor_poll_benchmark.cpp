// One heartbeat's poll over each backend, with two calls up and idle.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/nm_mock/nm_mock.h"
#include "platform/posix/nm_remote_access.h"
#include "platform/posix/pppd_remote_access.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Dates a folder and its files a minute back, as a long-running system's are.
void Settle(const std::string& dir) {
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const auto& entry : fs::directory_iterator(dir)) fs::last_write_time(entry.path(), past);
    fs::last_write_time(dir, past);
}

std::string Stat(int pid) {
    std::string line = std::to_string(pid) + " (pppd) S";
    for (int field = 4; field < 22; ++field) line += " 0";
    return line + " 777 0\n";
}

// Two calls made active by the first polls, then one poll per iteration.
void MeasurePolls(RemoteAccess& access, benchmark::State& state) {
    CConnectionMonitor monitor(&access);
    monitor.SetTraceSink([](const char*) {});
    monitor.Poll();
    monitor.Poll();
    for (auto _ : state) monitor.Poll();
    if (monitor.GetActiveCount() != 2) state.SkipWithError("calls not active");
}

PppdSettings IdleRun(const test::TempDir& root) {
    PppdSettings settings;
    settings.runDir = root.file("run");
    settings.procDir = root.file("proc");
    settings.netDir = root.file("net");
    settings.pppDir = root.file("etc/ppp");
    // A /run with the usual crowd of other files.
    for (int i = 0; i < 60; ++i)
        Write(settings.runDir + "/other" + std::to_string(i) + ".pid", "1\n");
    return settings;
}

void BM_PollPppd(benchmark::State& state) {
    test::TempDir root;
    PppdSettings settings = IdleRun(root);
    for (int unit = 0; unit < 2; ++unit) {
        const int pid = 1000 + unit;
        const std::string peer = "isp" + std::to_string(unit);
        Write(settings.runDir + "/ppp" + std::to_string(unit) + ".pid", std::to_string(pid) + "\n");
        Write(settings.procDir + "/" + std::to_string(pid) + "/stat", Stat(pid));
        Write(settings.procDir + "/" + std::to_string(pid) + "/cmdline",
              std::string("pppd\0call\0", 10) + peer);
        Write(settings.netDir + "/ppp" + std::to_string(unit) + "/flags", "0x10d1\n");
        Write(settings.pppDir + "/peers/" + peer,
              "/dev/ttyS0\nconnect \"chat '' ATDT0123 CONNECT\"\n");
    }
    Settle(settings.runDir);
    PppdRemoteAccess access(settings);
    MeasurePolls(access, state);
}
BENCHMARK(BM_PollPppd);

// No pppd running: the poll of an idle heartbeat.
void BM_PollPppdIdle(benchmark::State& state) {
    test::TempDir root;
    PppdSettings settings = IdleRun(root);
    Settle(settings.runDir);
    PppdRemoteAccess access(settings);
    CConnectionMonitor monitor(&access);
    for (auto _ : state) monitor.Poll();
}
BENCHMARK(BM_PollPppdIdle);

void BM_PollSimulator(benchmark::State& state) {
    test::TempDir dir;
    for (RemoteHandle h = 1; h <= 2; ++h) {
        sim::SimConnection c;
        c.handle = h;
        c.entryName = "ISP " + std::to_string(h);
        WriteFileAtomically(dir.file(sim::ConnectionFileName(h)), sim::FormatSimConnection(c));
    }
    Settle(dir.path());
    SimRemoteAccess access(dir.path());
    if (state.range(0) != 0) access.TakeChangeHandle();
    MeasurePolls(access, state);
}
// waited: the event loop waits on the backend's handle, as Tollwick does.
BENCHMARK(BM_PollSimulator)->ArgName("waited")->Arg(0)->Arg(1);

// An empty state directory but for the simulator's own files.
void BM_PollSimulatorIdle(benchmark::State& state) {
    test::TempDir dir;
    Write(dir.file("next-handle"), "3\n");
    Write(dir.file("lock"), "");
    Settle(dir.path());
    SimRemoteAccess access(dir.path());
    if (state.range(0) != 0) access.TakeChangeHandle();
    CConnectionMonitor monitor(&access);
    for (auto _ : state) monitor.Poll();
}
BENCHMARK(BM_PollSimulatorIdle)->ArgName("waited")->Arg(0)->Arg(1);

bool SkippedWithoutNmMock(benchmark::State& state) {
    const std::string missing = test::NmMock::Missing();
    if (missing.empty()) return false;
    state.SkipWithError(missing.c_str());
    return true;
}

NmSettings NmSettingsFor(const test::NmMock& mock) {
    NmSettings settings;
    settings.busAddress = mock.address();
    settings.callTimeoutUs = 2'000'000;
    return settings;
}

// NetworkManager (python3-dbusmock on a private bus) with two calls up and a
// wired connection beside them.
void BM_PollNetworkManager(benchmark::State& state) {
    if (SkippedWithoutNmMock(state)) return;
    test::NmMock mock;
    mock.Control({"ethernet", "Wired", "eth0"});
    mock.Control({"modem", "Vodafone UK", "*99#", "modem0"});
    mock.Control({"pppoe", "DSL", "ppp1"});
    NmRemoteAccess access(NmSettingsFor(mock));
    MeasurePolls(access, state);
}
BENCHMARK(BM_PollNetworkManager)->Unit(benchmark::kMicrosecond);

// NetworkManager with only a wired connection active (no call): the poll of
// an idle heartbeat under the default backend.
void BM_PollNetworkManagerIdle(benchmark::State& state) {
    if (SkippedWithoutNmMock(state)) return;
    test::NmMock mock;
    mock.Control({"ethernet", "Wired", "eth0"});
    NmRemoteAccess access(NmSettingsFor(mock));
    CConnectionMonitor monitor(&access);
    for (auto _ : state) monitor.Poll();
}
BENCHMARK(BM_PollNetworkManagerIdle)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tollwick
