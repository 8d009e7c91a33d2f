// One heartbeat's pricing with eight running calls on a store kept in a
// file: each call's schedule (loaded afresh, or kept by the cache), the call
// priced over its last hour, the limit total and test. Arguments: the
// timetable (0 the default one, 1 a change of band in every half hour: 336
// ranges) and the schedule source (0 loading, 1 the cache).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "costing/running_call.h"
#include "costing/schedule_cache.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::At;

void BM_HeartbeatWithEightCalls(benchmark::State& state) {
    const bool manyRanges = state.range(0) != 0;
    const bool cached = state.range(1) != 0;
    test::TempDir dir;
    auto store = ConfigStore::openFile(dir.file("Tollwick.reg"));
    InitialisePhoneLines(*store);
    // Half the calls under a cost limit, half under an hours limit, none exceeded.
    const char* types[] = {"Local Call", "National Call"};
    for (int i = 0; i < 2; ++i) {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, "PhoneLine1", types[i]);
        if (manyRanges) {
            for (uint8_t day = 0; day < kDaysPerWeek; ++day)
                for (uint8_t slot = 0; slot < kSlotsPerDay; ++slot)
                    schedule.AddRange(slot % 2 ? RateBand::Peak : RateBand::OffPeak,
                                      {day, slot, day, slot});
        }
        schedule.BuildBandGrid();
        schedule.setLimitType(i == 0 ? kCostLimit : kHoursLimit);
        schedule.setCostLimit(1000.0f);
        schedule.setHoursLimit(300);
        schedule.setCostRateLimitFlags(15);
        schedule.SaveSchedule(*store, "PhoneLine1", types[i]);
    }
    std::vector<std::string> entries;
    for (int h = 1; h <= 8; ++h) {
        entries.push_back("Entry" + std::to_string(h));
        SetPhoneEntryCallType(*store, entries.back(), types[h % 2]);
    }
    const TimeSpan second = TimeSpan::fromSeconds(1);
    const TimeSpan hour = TimeSpan::fromSeconds(3600);
    DateTime now = At(0, 9, 40);
    std::unique_ptr<ScheduleSource> schedules;
    if (cached)
        schedules = std::make_unique<CachedScheduleSource>();
    else
        schedules = std::make_unique<LoadingScheduleSource>();
    for (auto _ : state) {
        now = now + second;
        for (const std::string& entry : entries)
            benchmark::DoNotOptimize(
                PriceRunningCall({entry, now - hour}, *store, now, *schedules));
    }
}
BENCHMARK(BM_HeartbeatWithEightCalls)
    ->ArgNames({"ranges336", "cached"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tollwick
