// One heartbeat's pricing with eight running calls: each call's schedule
// loaded from the store, the call priced from its start, the limit total and
// test.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "costing/running_call.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

using test::At;

void BM_HeartbeatWithEightCalls(benchmark::State& state) {
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    // Half the calls under a cost limit, half under an hours limit, none exceeded.
    const char* types[] = {"Local Call", "National Call"};
    for (int i = 0; i < 2; ++i) {
        const std::string section = ScheduleSection("PhoneLine1", types[i]);
        store->writeInt(section, "LimitType", i == 0 ? kCostLimit : kHoursLimit);
        store->writeString(section, "CostLimit", "1000.000000");
        store->writeInt(section, "HoursLimit", 1000);
        store->writeInt(section, "CostRateLimitFlags", 15);
    }
    std::vector<std::string> entries;
    for (int h = 1; h <= 8; ++h) {
        entries.push_back("Entry" + std::to_string(h));
        SetPhoneEntryCallType(*store, entries.back(), types[h % 2]);
    }
    const DateTime start = At(0, 8, 40);
    DateTime now = At(0, 9, 40);
    const TimeSpan second = TimeSpan::fromSeconds(1);
    LoadingScheduleSource schedules;
    for (auto _ : state) {
        now = now + second;
        for (const std::string& entry : entries)
            benchmark::DoNotOptimize(PriceRunningCall({entry, start}, *store, now, schedules));
    }
}
BENCHMARK(BM_HeartbeatWithEightCalls)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tollwick
