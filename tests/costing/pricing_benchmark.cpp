#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "costing/rate_schedule.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

using test::At;

void PriceCallOf(benchmark::State& state, DateTime start, DateTime end) {
    const RateSchedule schedule = test::DefaultSchedule();
    for (auto _ : state) {
        std::vector<CallSegment> segments;
        benchmark::DoNotOptimize(schedule.PriceCall(start, end, &segments));
        benchmark::DoNotOptimize(segments.data());
    }
}

void BM_PriceMinute(benchmark::State& state) {
    PriceCallOf(state, At(0, 7, 59, 30), At(0, 8, 0, 30));
}
void BM_PriceHour(benchmark::State& state) {
    PriceCallOf(state, At(2, 17, 20, 5), At(2, 18, 20, 5));
}
void BM_PriceWeek(benchmark::State& state) { PriceCallOf(state, At(0, 0, 10), At(7, 0, 10)); }
BENCHMARK(BM_PriceMinute);
BENCHMARK(BM_PriceHour);
BENCHMARK(BM_PriceWeek);

// What the main window does once a second for one running call with a cost
// limit: a fresh schedule loaded from the store, its grid, the price so far
// and the estimated period total.
void BM_HeartbeatLoadAndPrice(benchmark::State& state) {
    auto store = ConfigStore::inMemory();
    {
        RateSchedule saved = test::DefaultSchedule();
        saved.setLimitType(kCostLimit);
        saved.setCostLimit(10.0f);
        saved.setCostRateLimitFlags(15);
        saved.SaveSchedule(*store, "PhoneLine1", "Local Call");
    }
    for (auto _ : state) {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
        schedule.BuildBandGrid();
        std::vector<CallSegment> segments;
        benchmark::DoNotOptimize(
            schedule.PriceCall(At(1, 17, 40, 12), At(1, 18, 25, 3), &segments));
        benchmark::DoNotOptimize(
            schedule.AddCallToCostTotal(segments, *store, "PhoneLine1", "Local Call", false));
    }
}
BENCHMARK(BM_HeartbeatLoadAndPrice);

} // namespace
} // namespace tollwick
