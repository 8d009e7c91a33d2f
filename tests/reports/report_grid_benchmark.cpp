#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "reporting/report_history.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

constexpr int kCalls = 100000;

QApplication& app() {
    static int argc = 1;
    static char name[] = "report_grid_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// 100 000 calls written by the log's own record writer.
const std::string& bigLog() {
    static test::TempDir dir;
    static const std::string path = [] {
        const char* entries[] = {"Demon Internet", "Zen", "BT Internet", "Work VPN", "Freeserve"};
        std::string bytes;
        DateTime start = DateTime::fromFields(2025, 12, 1, 8, 0, 0);
        for (long long n = 0; n < kCalls; ++n) {
            CallRecord r;
            r.phoneLine = "BT";
            r.entryName = entries[n % 5];
            r.phoneNumber = "0845 079 " + std::to_string(1000 + n % 37);
            r.callType = n % 4 ? "Local Call" : "";
            start = start + TimeSpan::fromSeconds(200 + (n * 7919) % 400);
            r.startTime = start;
            r.endTime = start + TimeSpan::fromSeconds(30 + (n * 104729) % 7200);
            r.cost = 0.01f * static_cast<float>((n * 31) % 1000);
            r.segments.push_back({r.endTime - r.startTime, r.cost, 0});
            EncodeRecord(r, bytes);
        }
        const std::string p = dir.file("Tollwick.log");
        WriteFileAtomically(p, bytes);
        return p;
    }();
    return path;
}

// What opening the report does before it is shown: load, fill, sort, fit the
// columns to every text, select the first row and paint the first screen.
void BM_OpenReportGrid(benchmark::State& state) {
    app();
    const std::string& path = bigLog();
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
    history.load(bigLog());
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

} // namespace
} // namespace tollwick
