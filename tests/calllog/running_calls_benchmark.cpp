// The running-calls keeper after one poll of the monitor, as each heartbeat
// runs it. Argument: the calls up (0: idle, 8).

#include <benchmark/benchmark.h>

#include <string>

#include "calllog/running_calls.h"
#include "monitor/connection_monitor.h"
#include "store/config_store.h"
#include "support/fake_remote_access.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

void BM_RunningCallsAfterPoll(benchmark::State& state) {
    test::TempDir dir;
    auto store = ConfigStore::inMemory();
    test::FakeRemoteAccess access;
    for (int h = 1; h <= state.range(0); ++h)
        access.Add(static_cast<RemoteHandle>(h), "Work" + std::to_string(h),
                   remote_state::kConnected);
    CConnectionMonitor monitor(&access);
    monitor.SetTraceSink([](const char*) {});
    RunningCallsKeeper keeper(*store, dir.file("Tollwick.log"));
    monitor.Poll();
    for (auto _ : state) benchmark::DoNotOptimize(keeper.AfterPoll(monitor));
}
BENCHMARK(BM_RunningCallsAfterPoll)->ArgName("calls")->Arg(0)->Arg(8);

} // namespace
} // namespace tollwick
