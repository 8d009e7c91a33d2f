// The log work of a start with a large log: the start-up purge with AutoPurge
// (which keeps every record under a MaxLog above their number) and the first
// call appended after it.
#include <benchmark/benchmark.h>

#include <string>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/log_purge.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Range 0: records in the log; range 1: 1 when the purge tells the appender
// where the log ends, 0 when the appender finds out for itself.
void BM_StartUpPurgeAndFirstAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool told = state.range(1) != 0;
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    std::string bytes;
    for (int i = 0; i < n; ++i) EncodeRecord(test::MakeRecord(i, i % 4), bytes);
    const CallRecord record = test::MakeRecord(1, 3);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileAtomically(path, bytes);
        state.ResumeTiming();
        CallLogAppender appender(path);
        RunStartupPurge(path, {true, n + 1}, told ? &appender : nullptr);
        if (!appender.append(record).ok) state.SkipWithError("append failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StartUpPurgeAndFirstAppend)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
