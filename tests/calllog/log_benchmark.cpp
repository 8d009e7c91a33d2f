#include <benchmark/benchmark.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// A log of 100 000 records, written once for every benchmark.
const std::string& bigLog() {
    static test::TempDir dir;
    static const std::string path = [] {
        std::string bytes;
        for (int n = 0; n < 100000; ++n) EncodeRecord(test::MakeRecord(n, n % 4), bytes);
        const std::string p = dir.file("Tollwick.log");
        WriteFileAtomically(p, bytes);
        return p;
    }();
    return path;
}

void BM_ReadWholeLog(benchmark::State& state) {
    const std::string& path = bigLog();
    std::vector<CallRecord> records;
    for (auto _ : state) {
        const LogReadResult result = ReadCallLog(path, records);
        if (!result.ok() || records.size() < 100000) state.SkipWithError("log not whole");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadWholeLog)->Unit(benchmark::kMillisecond);

void BM_AppendOneRecord(benchmark::State& state) {
    const std::string& path = bigLog();
    const CallRecord record = test::MakeRecord(1, 3);
    for (auto _ : state) {
        if (!AppendCallRecord(path, record).ok) state.SkipWithError("append failed");
    }
}
BENCHMARK(BM_AppendOneRecord)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
