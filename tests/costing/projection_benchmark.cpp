// The limit projection of one call type with four calls up, walked from a
// Monday morning to the end of the month (the period holds no passing of
// the limit, so the whole walk is done), as the tray tip and the Connection
// Status dialog ask it every second. Argument: the timetable (0 the default
// one, 1 a change of band in every half hour).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "costing/limit_projection.h"
#include "costing/rate_schedule.h"
#include "costing/schedule_cache.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

using test::At;

void BM_ProjectionToTheMonthsEnd(benchmark::State& state) {
    RateSchedule schedule;
    if (state.range(0) != 0) {
        for (uint8_t day = 0; day < kDaysPerWeek; ++day)
            for (uint8_t slot = 0; slot < kSlotsPerDay; ++slot)
                schedule.AddRange(slot % 2 ? RateBand::Peak : RateBand::OffPeak,
                                  {day, slot, day, slot});
        schedule.BuildBandGrid();
    } else {
        schedule = test::DefaultSchedule();
    }
    schedule.setLimitType(kCostLimit);
    schedule.setCostLimit(1.0e6f);
    schedule.setCostRateLimitFlags(15);
    const Instant now = *InstantOfLocal(At(0, 9, 40));
    const Instant end = *InstantOfLocal(DateTime::fromFields(2027, 1, 1));
    std::vector<std::vector<CallSegment>> calls;
    for (int i = 0; i < 4; ++i) {
        std::vector<CallSegment> segments;
        schedule.PriceCall(*InstantOfLocal(At(0, 8, 10 * i)), now, &segments);
        calls.push_back(segments);
    }
    for (auto _ : state) {
        const LimitProjection p = ProjectLimit(schedule, 0.0f, {}, calls, now, end);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ProjectionToTheMonthsEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The projection of eight running calls of one type from the store, as the
// tray tip asks it at every heartbeat. Argument: whether the type has a
// cost limit (0: none, so nothing is walked).
void BM_ProjectRunningCalls(benchmark::State& state) {
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    if (state.range(0) != 0) {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
        schedule.setLimitType(kCostLimit);
        schedule.setCostLimit(1.0e6f);
        schedule.setCostRateLimitFlags(15);
        schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    }
    std::vector<std::string> entries;
    std::vector<RunningCall> calls;
    for (int h = 1; h <= 8; ++h) entries.push_back("Work" + std::to_string(h));
    for (const std::string& entry : entries) {
        SetPhoneEntryCallType(*store, entry, "Local Call");
        calls.push_back({entry, At(0, 9, 0)});
    }
    const Moment now{At(0, 9, 40), *InstantOfLocal(At(0, 9, 40))};
    CachedScheduleSource schedules;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectRunningCalls(*store, "Local Call", calls, now, schedules));
}
BENCHMARK(BM_ProjectRunningCalls)
    ->ArgName("limited")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tollwick
