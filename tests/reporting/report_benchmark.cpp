/*
 * Measures the stages of the call report on one big log: loading, filtering, sorting and producing
 * text. The benchmarks of a single later stage share one history that is loaded once, while those
 * of loading, opening and the command line's report read the log anew in each iteration. All use
 * the same fixed current time, so the rows chosen do not depend on the day of the run.
 */
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "reporting/report_history.h"
#include "reporting/report_output.h"
#include "support/big_call_log.h"

namespace tollwick {
namespace {

constexpr int kCalls = test::kBigLogCalls;

// The history is loaded at the first call and kept for the whole run. Calling this before the
// timed loop keeps the load out of the measurement.
const ReportHistory& loaded() {
    static const ReportHistory history = [] {
        ReportHistory h;
        h.load(test::BigCallLog());
        return h;
    }();
    return history;
}

DateTime now() { return DateTime::fromFields(2026, 12, 18, 12, 0, 0); }

void BM_LoadReport(benchmark::State& state) {
    const std::string& path = test::BigCallLog();
    // Read only for the size, which gives the file's bytes per call.
    std::string bytes;
    std::string error;
    ReadFileContent(path, bytes, error);
    const bool segments = state.range(0) != 0;
    size_t heap = 0;
    for (auto _ : state) {
        // The difference in allocated bytes is taken while fresh is still alive, so it shows what
        // the loaded history keeps. The value of the last iteration is the one reported.
        const size_t before = mallinfo2().uordblks;
        ReportHistory fresh;
        if (!fresh.load(path, segments).ok() || fresh.records().size() != kCalls)
            state.SkipWithError("log not whole");
        heap = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(fresh.records().data());
    }
    state.counters["file_bytes_per_call"] = double(bytes.size()) / kCalls;
    state.counters["heap_bytes_per_call"] = double(heap) / kCalls;
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_LoadReport)->ArgName("segments")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FillReport(benchmark::State& state) {
    const ReportHistory& history = loaded();
    ReportFilter filter;
    filter.period = static_cast<ReportPeriod>(state.range(0));
    // Passing the data pointer to DoNotOptimize keeps the compiler from dropping a result that
    // nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(history.filter(filter, now()).data());
    state.SetLabel(std::string(ReportPeriodText(filter.period)));
}
BENCHMARK(BM_FillReport)->Arg(3)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortReport(benchmark::State& state) {
    const ReportHistory& history = loaded();
    const int column = static_cast<int>(state.range(0));
    const ReportRows filled = history.filter({}, now());
    bool ascending = false;
    for (auto _ : state) {
        // Each iteration starts from the unsorted rows, because sorting an already sorted list
        // would measure something else. The copy is part of the measured time. The direction
        // changes every time, so the figure is a mix of both orders.
        ReportRows rows = filled;
        SortReportRows(rows, history.records(), column, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(std::string(kReportHeaders[column]));
}
// One run for each column from 0 to 6; the number is also the index of the header used as the
// label.
BENCHMARK(BM_SortReport)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Load, fill and sort by the default order: what opening the report costs
// before the grid draws its first rows.
void BM_OpenReport(benchmark::State& state) {
    const std::string& path = test::BigCallLog();
    for (auto _ : state) {
        ReportHistory history;
        history.load(path);
        benchmark::DoNotOptimize(ReportRowsFor(history, {}, now(), 0, true).data());
    }
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond);

void BM_ExportText(benchmark::State& state) {
    const ReportHistory& history = loaded();
    const ReportRows rows = ReportRowsFor(history, {}, now(), 0, true);
    const ReportCellFormatter formatter;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportText(ReportFormat::Tsv, history, rows, formatter).data());
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);

// The command line's output: the same text in pieces, never held whole.
void BM_WriteReportText(benchmark::State& state) {
    const ReportHistory& history = loaded();
    const ReportRows rows = ReportRowsFor(history, {}, now(), 0, true);
    const ReportCellFormatter formatter;
    for (auto _ : state) {
        // Adding up the sizes gives the pieces a use without storing them, so the cost of a sink
        // stays out of the figure.
        size_t bytes = 0;
        WriteReportText(ReportFormat::Tsv, history, rows, formatter,
                        [&bytes](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteReportText)->Unit(benchmark::kMillisecond);

// tollwick-cli report: the rows' text made while the log is read.
void BM_WriteLogReportText(benchmark::State& state) {
    const std::string& path = test::BigCallLog();
    const ReportCellFormatter formatter;
    for (auto _ : state) {
        size_t bytes = 0;
        // Reading the file is part of each iteration here, unlike in the benchmarks on the shared
        // history. Compare it with loading plus writing, not with writing alone.
        const LogReadResult read =
            WriteLogReportText(path, ReportFormat::Tsv, {}, now(), 0, true, formatter,
                               [&bytes](std::string_view piece) { bytes += piece.size(); });
        if (!read.ok()) state.SkipWithError("log not whole");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_WriteLogReportText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
