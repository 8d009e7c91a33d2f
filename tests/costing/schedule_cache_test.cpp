/*
 * Checks that schedules kept in memory never outlive a change in the store. The first test asks
 * the cache directly, comparing addresses and sizes to tell a kept schedule from one read again.
 * The fixture's tests price one running call through the cache, change the store between two
 * pricings and expect the next price to follow.
 */
#include "costing/schedule_cache.h"

#include <gtest/gtest.h>

#include <memory>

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
    // Declared before the store, so it is destroyed after it and the folder outlasts the store
    // using it.
    test::TempDir dir;
    auto store = ConfigStore::openFile(dir.file("Tollwick.reg"));
    InitialisePhoneLines(*store);
    store->writeString(kLocal, "Peak Rate", "0.500000");
    CachedScheduleSource cache;

    // This reference and the one to National Call hold while the store is unchanged. After a
    // write, the next Get drops the kept schedules, so neither may be read from then on.
    const RateSchedule& local = cache.Get(*store, "PhoneLine1", "Local Call");
    EXPECT_FLOAT_EQ(local.rate(RateBand::Peak), 0.5f);
    EXPECT_EQ(local.BandAt(At(0, 9, 0)), RateBand::Peak); // band grid built
    const RateSchedule& national = cache.Get(*store, "PhoneLine1", "National Call");
    EXPECT_FLOAT_EQ(national.rate(RateBand::Peak), 0.03f);
    // The same object, not an equal copy, and adding National Call has not moved it.
    EXPECT_EQ(&cache.Get(*store, "PhoneLine1", "Local Call"), &local);
    EXPECT_EQ(cache.size(), 2u);

    // A change anywhere in the store: every schedule is read afresh.
    store->writeString(kLocal, "Peak Rate", "0.700000");
    EXPECT_FLOAT_EQ(cache.Get(*store, "PhoneLine1", "Local Call").rate(RateBand::Peak), 0.7f);
    // National Call is gone too, though the write touched Local Call alone.
    EXPECT_EQ(cache.size(), 1u);
    store->writeInt("PhoneLine2\\Costings\\Low Call", "LimitType", kCostLimit);
    cache.Get(*store, "PhoneLine1", "Local Call");
    EXPECT_EQ(cache.size(), 1u);

    // Another store is another set of schedules.
    auto other = ConfigStore::inMemory();
    // The keys are the same but the default 0.03 comes back, not the 0.7 kept for the first store.
    EXPECT_FLOAT_EQ(cache.Get(*other, "PhoneLine1", "Local Call").rate(RateBand::Peak), 0.03f);
}

// A call of "Work" (Local Call) up since 09:00, priced through the cache.
class CachedScheduleSourceCall : public ::testing::Test {
protected:
    CachedScheduleSourceCall() {
        InitialisePhoneLines(*store);
        SetPhoneEntryCallType(*store, "Work", "Local Call");
    }
    // The call and the time are fixed, so a difference between two results comes from the store.
    RunningCallCost PriceAt910() { return PriceRunningCall(call, *store, At(0, 9, 10), cache); }

    std::unique_ptr<ConfigStore> store = ConfigStore::inMemory();
    CachedScheduleSource cache;
    const RunningCall call{"Work", At(0, 9, 0)};
};

TEST_F(CachedScheduleSourceCall, TheHeartbeatPricesATariffChangedWhileTheCallIsUp) {
    EXPECT_NEAR(PriceAt910().callCost, 0.3f, 1e-6);

    store->writeString(kLocal, "Peak Rate", "0.060000");
    // The whole call is priced anew, 10 minutes at 0.06, and not split at the moment of the
    // change.
    EXPECT_NEAR(PriceAt910().callCost, 0.6f, 1e-6);
    // The limit total is read afresh too.
    store->writeInt(kLocal, "LimitType", kCostLimit);
    // 15 includes the Peak bit; without it the call's 0.60 would not join the stored 2.00 to make
    // 2.60.
    store->writeInt(kLocal, "CostRateLimitFlags", 15);
    store->writeString(kLocal, "TotalCost", "2.000000");
    EXPECT_NEAR(PriceAt910().periodCost, 2.6f, 1e-6);
    store->writeString(kLocal, "TotalCost", "3.000000");
    EXPECT_NEAR(PriceAt910().periodCost, 3.6f, 1e-6);
}

TEST_F(CachedScheduleSourceCall, TheHeartbeatFollowsAnEntryMovedAndTheLineChangedWhileTheCallIsUp) {
    EXPECT_EQ(PriceAt910().callTypeKey, "Local Call");

    SetPhoneEntryCallType(*store, "Work", "National Call");
    const RunningCallCost moved = PriceAt910();
    EXPECT_EQ(moved.callTypeKey, "National Call");
    UnregisterPhoneEntry(*store, "Work");
    // An entry without a type gives an empty key, not the last one known.
    EXPECT_EQ(PriceAt910().callTypeKey, "");

    store->writeString("", kCurrentPhoneLine, "PhoneLine2");
    EXPECT_EQ(cache.CurrentLine(*store), "PhoneLine2");
    EXPECT_EQ(PriceAt910().phoneLineKey, "PhoneLine2");
}

} // namespace
} // namespace tollwick
