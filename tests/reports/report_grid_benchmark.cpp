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

// The report opened, painted and closed, the freed heap given back: resident
// memory before and after.
void BM_OpenAndCloseReportGrid(benchmark::State& state) {
    app();
    const std::string& path = test::BigCallLog();
    const DateTime now = DateTime::fromFields(2026, 12, 18, 12, 0, 0);
    // Before the first report of the process.
    static const double before = residentMb();
    double after = 0;
    for (auto _ : state) {
        {
            ReportHistory history;
            history.load(path);
            ReportGridModel model(history);
            CGridCtrl grid;
            grid.resize(940, 370);
            grid.SetReportModel(&model);
            model.SetRows(history.filter({}, now));
            model.SortRows(0, true);
            grid.AutoSizeColumns();
            grid.SelectFirstRow();
            model.SortRows(6, true);
            benchmark::DoNotOptimize(grid.grab());
            model.SetRows({});
        }
        ReturnFreedMemory();
        after = residentMb();
    }
    state.counters["resident_MB_before"] = before;
    state.counters["resident_MB_after"] = after;
    state.counters["heap_MB_in_use"] = double(mallinfo2().uordblks) / 1e6;
    state.counters["heap_MB_free"] = double(mallinfo2().fordblks) / 1e6;
    state.counters["mmap_MB"] = double(mallinfo2().hblkhd) / 1e6;
}
BENCHMARK(BM_OpenAndCloseReportGrid)->Unit(benchmark::kMillisecond);

// What opening the report does before it is shown: load, fill, sort, fit the
// columns to every text, select the first row and paint the first screen.
void BM_OpenReportGrid(benchmark::State& state) {
    app();
    const std::string& path = test::BigCallLog();
    const DateTime now = DateTime::fromFields(2026, 12, 18, 12, 0, 0);
    for (auto _ : state) {
        ReportHistory history;
        history.load(path);
        ReportGridModel model(history);
        CGridCtrl grid;
        grid.resize(940, 370);
        grid.SetReportModel(&model);
        model.SetRows(history.filter({}, now));
        model.SortRows(0, true);
        grid.AutoSizeColumns();
        grid.SelectFirstRow();
        benchmark::DoNotOptimize(grid.grab());
        model.SetRows({});
    }
}
BENCHMARK(BM_OpenReportGrid)->Unit(benchmark::kMillisecond);

// A header click: the rows re-sorted and the screen painted again.
void BM_ResortReportGrid(benchmark::State& state) {
    app();
    ReportHistory history;
    history.load(test::BigCallLog());
    ReportGridModel model(history);
    CGridCtrl grid;
    grid.resize(940, 370);
    grid.SetReportModel(&model);
    model.SetRows(history.filter({}, DateTime::fromFields(2026, 12, 18, 12, 0, 0)));
    grid.SelectFirstRow();
    int column = 0;
    for (auto _ : state) {
        model.SortRows(column, column % 2 == 0);
        column = (column + 1) % kReportColumnCount;
        benchmark::DoNotOptimize(grid.grab());
    }
}
BENCHMARK(BM_ResortReportGrid)->Unit(benchmark::kMillisecond);

// Options > Auto Fit Columns over every row, in file order as opening does it.
void BM_AutoSizeReportColumns(benchmark::State& state) {
    app();
    ReportHistory history;
    history.load(test::BigCallLog());
    ReportGridModel model(history);
    CGridCtrl grid;
    grid.SetReportModel(&model);
    model.SetRows(history.filter({}, DateTime::fromFields(2026, 12, 18, 12, 0, 0)));
    for (auto _ : state) {
        grid.AutoSizeColumns();
        benchmark::DoNotOptimize(grid.ColumnWidths());
    }
    model.SetRows({});
}
BENCHMARK(BM_AutoSizeReportColumns)->Unit(benchmark::kMillisecond);

// The model's re-sort by each column with a selection to follow, nothing painted.
void BM_SortReportModel(benchmark::State& state) {
    app();
    ReportHistory history;
    history.load(test::BigCallLog());
    ReportGridModel model(history);
    CGridCtrl grid;
    grid.SetReportModel(&model);
    model.SetRows(history.filter({}, DateTime::fromFields(2026, 12, 18, 12, 0, 0)));
    grid.SelectFirstRow();
    const int column = static_cast<int>(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        model.SortRows(column, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(model.Rows().data());
    }
    state.SetLabel(std::string(kReportHeaders[column]));
    model.SetRows({});
}
BENCHMARK(BM_SortReportModel)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
