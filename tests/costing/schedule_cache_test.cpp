#include "costing/schedule_cache.h"

#include <gtest/gtest.h>

#include "costing/running_call.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::At;

const std::string kLocal = "PhoneLine1\\Costings\\Local Call";

TEST(CachedScheduleSource, KeepsEachScheduleUntilTheStoreChanges) {
    test::TempDir dir;
    auto store = ConfigStore::openFile(dir.file("Tollwick.reg"));
    InitialisePhoneLines(*store);
    store->writeString(kLocal, "Peak Rate", "0.500000");
    CachedScheduleSource cache;

    const RateSchedule& local = cache.Get(*store, "PhoneLine1", "Local Call");
    EXPECT_FLOAT_EQ(local.rate(RateBand::Peak), 0.5f);
    EXPECT_EQ(local.BandAt(At(0, 9, 0)), RateBand::Peak); // band grid built
    const RateSchedule& national = cache.Get(*store, "PhoneLine1", "National Call");
    EXPECT_FLOAT_EQ(national.rate(RateBand::Peak), 0.03f);
    EXPECT_EQ(&cache.Get(*store, "PhoneLine1", "Local Call"), &local);
    EXPECT_EQ(cache.size(), 2u);

    // A change anywhere in the store: every schedule is read afresh.
    store->writeString(kLocal, "Peak Rate", "0.700000");
    EXPECT_FLOAT_EQ(cache.Get(*store, "PhoneLine1", "Local Call").rate(RateBand::Peak), 0.7f);
    EXPECT_EQ(cache.size(), 1u);
    store->writeInt("PhoneLine2\\Costings\\Low Call", "LimitType", kCostLimit);
    cache.Get(*store, "PhoneLine1", "Local Call");
    EXPECT_EQ(cache.size(), 1u);

    // Another store is another set of schedules.
    auto other = ConfigStore::inMemory();
    EXPECT_FLOAT_EQ(cache.Get(*other, "PhoneLine1", "Local Call").rate(RateBand::Peak), 0.03f);
}

TEST(CachedScheduleSource, TheHeartbeatPricesATariffChangedWhileTheCallIsUp) {
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    SetPhoneEntryCallType(*store, "Work", "Local Call");
    CachedScheduleSource cache;
    const RunningCall call{"Work", At(0, 9, 0)};
    EXPECT_NEAR(PriceRunningCall(call, *store, At(0, 9, 10), cache).callCost, 0.3f, 1e-6);

    store->writeString(kLocal, "Peak Rate", "0.060000");
    EXPECT_NEAR(PriceRunningCall(call, *store, At(0, 9, 10), cache).callCost, 0.6f, 1e-6);
    // The limit total is read afresh too.
    store->writeInt(kLocal, "LimitType", kCostLimit);
    store->writeInt(kLocal, "CostRateLimitFlags", 15);
    store->writeString(kLocal, "TotalCost", "2.000000");
    EXPECT_NEAR(PriceRunningCall(call, *store, At(0, 9, 10), cache).periodCost, 2.6f, 1e-6);
    store->writeString(kLocal, "TotalCost", "3.000000");
    EXPECT_NEAR(PriceRunningCall(call, *store, At(0, 9, 10), cache).periodCost, 3.6f, 1e-6);
}

TEST(CachedScheduleSource, TheHeartbeatFollowsAnEntryMovedAndTheLineChangedWhileTheCallIsUp) {
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    SetPhoneEntryCallType(*store, "Work", "Local Call");
    CachedScheduleSource cache;
    const RunningCall call{"Work", At(0, 9, 0)};
    EXPECT_EQ(PriceRunningCall(call, *store, At(0, 9, 10), cache).callTypeKey, "Local Call");

    SetPhoneEntryCallType(*store, "Work", "National Call");
    const RunningCallCost moved = PriceRunningCall(call, *store, At(0, 9, 10), cache);
    EXPECT_EQ(moved.callTypeKey, "National Call");
    UnregisterPhoneEntry(*store, "Work");
    EXPECT_EQ(PriceRunningCall(call, *store, At(0, 9, 10), cache).callTypeKey, "");

    store->writeString("", kCurrentPhoneLine, "PhoneLine2");
    EXPECT_EQ(cache.CurrentLine(*store), "PhoneLine2");
    EXPECT_EQ(PriceRunningCall(call, *store, At(0, 9, 10), cache).phoneLineKey, "PhoneLine2");
}

} // namespace
} // namespace tollwick
