#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <fstream>

#include <malloc.h>
#include <unistd.h>

#include "platform/memory.h"

#include "reporting/report_history.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"
#include "support/big_call_log.h"

namespace tollwick {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "report_grid_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

const DateTime kNow = DateTime::fromFields(2026, 12, 18, 12, 0, 0);

// The report over the big call log with every row in the grid, which has a
// screen's size but is not shown; emptied when it goes.
struct FilledReport {
    ReportHistory history;
    ReportGridModel model{history};
    CGridCtrl grid;

    FilledReport() {
        app();
        history.load(test::BigCallLog());
        grid.resize(940, 370);
        grid.SetReportModel(&model);
        model.SetRows(history.filter({}, kNow));
    }
    ~FilledReport() { model.SetRows({}); }
};

// What opening the report does before it is shown: load, fill, sort, fit the
// columns to every text, select the first row and paint the first screen.
// Closed (1): a re-sort too, then the report closed and the freed heap given
// back, with resident memory before the first report and after the last.
void BM_OpenReportGrid(benchmark::State& state) {
    app();
    const bool closed = state.range(0) != 0;
    static const double before = residentMb();
    double after = 0;
    for (auto _ : state) {
        {
            FilledReport report;
            report.model.SortRows(0, true);
            report.grid.AutoSizeColumns();
            report.grid.SelectFirstRow();
            if (closed) report.model.SortRows(6, true);
            benchmark::DoNotOptimize(report.grid.grab());
        }
        if (!closed) continue;
        ReturnFreedMemory();
        after = residentMb();
    }
    if (!closed) return;
    state.counters["resident_MB_before"] = before;
    state.counters["resident_MB_after"] = after;
    state.counters["heap_MB_in_use"] = double(mallinfo2().uordblks) / 1e6;
    state.counters["heap_MB_free"] = double(mallinfo2().fordblks) / 1e6;
    state.counters["mmap_MB"] = double(mallinfo2().hblkhd) / 1e6;
}
// The closed run first, so that its memory before is that of no report yet.
BENCHMARK(BM_OpenReportGrid)->ArgName("closed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A header click: the rows re-sorted and the screen painted again.
void BM_ResortReportGrid(benchmark::State& state) {
    FilledReport report;
    report.grid.SelectFirstRow();
    int column = 0;
    for (auto _ : state) {
        report.model.SortRows(column, column % 2 == 0);
        column = (column + 1) % kReportColumnCount;
        benchmark::DoNotOptimize(report.grid.grab());
    }
}
BENCHMARK(BM_ResortReportGrid)->Unit(benchmark::kMillisecond);

// Options > Auto Fit Columns over every row, in file order as opening does it.
void BM_AutoSizeReportColumns(benchmark::State& state) {
    FilledReport report;
    for (auto _ : state) {
        report.grid.AutoSizeColumns();
        benchmark::DoNotOptimize(report.grid.ColumnWidths());
    }
}
BENCHMARK(BM_AutoSizeReportColumns)->Unit(benchmark::kMillisecond);

// The model's re-sort by each column with a selection to follow, nothing painted.
void BM_SortReportModel(benchmark::State& state) {
    FilledReport report;
    report.grid.SelectFirstRow();
    const int column = static_cast<int>(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        report.model.SortRows(column, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(report.model.Rows().data());
    }
    state.SetLabel(std::string(kReportHeaders[column]));
}
BENCHMARK(BM_SortReportModel)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
