// Store operations of the tariff on a file store: saving a schedule of the
// most ranges a week can hold, on a small store and on a large one, and the
// start-up restart of limit totals on a large store in a new month.
#include <benchmark/benchmark.h>

#include <string>

#include "costing/cost_limits.h"
#include "costing/rate_schedule.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

constexpr int kLargeLines = 50;
constexpr int kLargeOtherTypes = 100;

// A schedule whose bands change at every half hour: 336 ranges.
RateSchedule BusiestSchedule() {
    RateSchedule schedule;
    for (int day = 0; day < kDaysPerWeek; ++day)
        for (int slot = 0; slot < kSlotsPerDay; ++slot)
            schedule.AddRange((day * kSlotsPerDay + slot) % 2 ? RateBand::OffPeak : RateBand::Peak,
                              {static_cast<uint8_t>(day), static_cast<uint8_t>(slot),
                               static_cast<uint8_t>(day), static_cast<uint8_t>(slot)});
    schedule.BuildBandGrid();
    return schedule;
}

// The file text of a store of 50 lines with the four standard and 100 other
// call types each, every schedule with a monthly cost limit last reset in
// November and the default timetable's twelve ranges.
std::string LargeStoreText() {
    std::string out = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\n";
    out += "\"NumPhoneLines\"=dword:" + std::to_string(kLargeLines) + "\n";
    out += "\"CurrentPhoneLine\"=\"PhoneLine1\"\n";
    char count[16];
    std::snprintf(count, sizeof count, "%08x", kLargeOtherTypes);
    out += std::string("\"NumOtherCallTypes\"=dword:") + count + "\n";
    for (int t = 1; t <= kLargeOtherTypes; ++t)
        out += "\"Other Call " + std::to_string(t) + "\"=\"Type " + std::to_string(t) + "\"\n";
    const char* ranges[] = {
        "\"Off Peak Rate Range1\"=\"0000000f\"", "\"Peak Rate Range1\"=\"00100023\"",
        "\"Off Peak Rate Range2\"=\"00240110\"", "\"Peak Rate Range2\"=\"01100123\"",
        "\"Off Peak Rate Range3\"=\"01240210\"", "\"Peak Rate Range3\"=\"02100223\"",
        "\"Off Peak Rate Range4\"=\"02240310\"", "\"Peak Rate Range4\"=\"03100323\"",
        "\"Off Peak Rate Range5\"=\"03240410\"", "\"Peak Rate Range5\"=\"04100423\"",
        "\"Off Peak Rate Range6\"=\"0424042f\"", "\"Weekend Rate Range1\"=\"0500062f\"",
    };
    for (int line = 1; line <= kLargeLines; ++line) {
        const std::string lineKey =
            "HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine" + std::to_string(line);
        out += "\n[" + lineKey + "]\n@=\"Line " + std::to_string(line) + "\"\n";
        for (int t = 0; t < 4 + kLargeOtherTypes; ++t) {
            static const char* standard[] = {"National Call", "Local Call", "Low Call",
                                             "Free Call"};
            const std::string type = t < 4 ? standard[t] : "Other Call " + std::to_string(t - 3);
            out += "\n[" + lineKey + "\\Costings\\" + type + "]\n";
            out += "\"MinCallCost\"=\"0.050000\"\n\"LimitType\"=dword:00000002\n"
                   "\"LastResetValue\"=dword:0000000b\n\"CostLimit\"=\"10.000000\"\n"
                   "\"ResetMode\"=dword:00000000\n\"CostRateLimitFlags\"=dword:0000000f\n"
                   "\"TotalCost\"=\"3.250000\"\n\"TotalHours\"=\"0 4 12 30\"\n"
                   "\"Peak Rate\"=\"0.030000\"\n\"NumPeakTimeRanges\"=dword:00000005\n"
                   "\"Off Peak Rate\"=\"0.020000\"\n\"NumOffPeakTimeRanges\"=dword:00000006\n"
                   "\"Weekend Rate\"=\"0.010000\"\n\"NumWeekendTimeRanges\"=dword:00000001\n"
                   "\"Other Rate\"=\"0.000000\"\n\"NumOtherTimeRanges\"=dword:00000000\n";
            for (const char* range : ranges) out += std::string(range) + "\n";
        }
    }
    return out;
}

void SaveBusiestSchedule(benchmark::State& state, const std::string& storeText) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    WriteFileAtomically(path, storeText);
    auto store = ConfigStore::openFile(path);
    RateSchedule schedule = BusiestSchedule();
    bool cheaper = false;
    for (auto _ : state) {
        // A changed rate, so that every save has something to write.
        cheaper = !cheaper;
        schedule.setRate(RateBand::Peak, cheaper ? 0.02f : 0.03f);
        schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    }
}

void BM_SaveScheduleSmallStore(benchmark::State& state) {
    SaveBusiestSchedule(state, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\"
                               "PhoneLine1]\n@=\"BT\"\n");
}
BENCHMARK(BM_SaveScheduleSmallStore)->Unit(benchmark::kMillisecond);

void BM_SaveScheduleLargeStore(benchmark::State& state) {
    SaveBusiestSchedule(state, LargeStoreText());
}
BENCHMARK(BM_SaveScheduleLargeStore)->Unit(benchmark::kMillisecond);

// Opening the large store: reading and parsing its file (the store is torn
// down outside the timing).
void BM_OpenLargeStore(benchmark::State& state) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    WriteFileAtomically(path, LargeStoreText());
    for (auto _ : state) {
        auto store = ConfigStore::openFile(path);
        benchmark::DoNotOptimize(store.get());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeStore)->Unit(benchmark::kMillisecond);

// Opening the large store on the first start in December and restarting the
// totals of the current line's 104 limited call types.
void BM_StartupRolloverLargeStore(benchmark::State& state) {
    const ManualClock december(DateTime::fromFields(2026, 12, 1, 9, 0, 0));
    const ScopedClock clock(december);
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    const std::string text = LargeStoreText();
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileAtomically(path, text);
        state.ResumeTiming();
        auto store = ConfigStore::openFile(path);
        CheckLimitPeriods(*store);
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_StartupRolloverLargeStore)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
