#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <unistd.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/log_purge.h"
#include "calllog/log_reader.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

test::TempDir& benchDir() {
    static test::TempDir dir;
    return dir;
}

// The bytes of a log of n records, made once per size.
const std::string& logBytes(int n) {
    static std::map<int, std::string> made;
    std::string& bytes = made[n];
    if (bytes.empty())
        for (int i = 0; i < n; ++i) EncodeRecord(test::MakeRecord(i, i % 4), bytes);
    return bytes;
}

// A log file of n records, written once per size.
const std::string& logFile(int n) {
    static std::map<int, std::string> paths;
    std::string& path = paths[n];
    if (path.empty()) {
        path = benchDir().file("Tollwick-" + std::to_string(n) + ".log");
        WriteFileAtomically(path, logBytes(n));
    }
    return path;
}

// Resident memory of this process now, in megabytes.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// What `tollwick-cli log check` does: every record walked, none kept.
void BM_LogCheck(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = logFile(n);
    for (auto _ : state) {
        OpenedLog opened = OpenLogForWalk(path);
        const LogSummary summary = WalkToEnd(*opened.walker);
        if (!summary.whole() || summary.records != static_cast<size_t>(n))
            state.SkipWithError("log not whole");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(logBytes(n).size()));
}
BENCHMARK(BM_LogCheck)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same walk over bytes already in memory: the record checks alone, no reads.
void BM_WalkInMemory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& bytes = logBytes(n);
    for (auto _ : state) {
        LogWalker walker(bytes);
        const LogSummary summary = WalkToEnd(walker);
        if (!summary.whole() || summary.records != static_cast<size_t>(n))
            state.SkipWithError("log not whole");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WalkInMemory)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading every record into memory, as the report does.
void BM_ReadWholeLog(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = logFile(n);
    std::vector<CallRecord> records;
    for (auto _ : state) {
        const LogReadResult result = ReadCallLog(path, records);
        if (!result.ok() || records.size() != static_cast<size_t>(n))
            state.SkipWithError("log not whole");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadWholeLog)->Arg(100000)->Unit(benchmark::kMillisecond);

// The start-up purge of a log of n records down to its last ten; reports the
// resident memory after it.
void BM_Purge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = benchDir().file("purged.log");
    double after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileAtomically(path, logBytes(n));
        state.ResumeTiming();
        if (!PurgeLog(path, false, 500)) state.SkipWithError("purge failed");
        state.PauseTiming();
        after = residentMb();
        state.ResumeTiming();
    }
    state.counters["resident_MB_after"] = after;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Purge)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One finished call appended to a log of n records by the queue's appender.
void BM_AppendOneRecord(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = benchDir().file("append.log");
    WriteFileAtomically(path, logBytes(n));
    const CallRecord record = test::MakeRecord(1, 3);
    CallLogAppender appender(path);
    for (auto _ : state) {
        if (!appender.append(record).ok) state.SkipWithError("append failed");
    }
}
BENCHMARK(BM_AppendOneRecord)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
