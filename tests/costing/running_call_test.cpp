/*
 * Checks the estimate for a call still in progress: its cost so far, the band it is in now, and
 * whether the period's total has passed the limit. PriceRunningCall finds the line and call type
 * of the phone entry, takes the schedule for them, prices the time up to now and adds the counted
 * part to the stored totals. The tests feed it through an in-memory store, or through a schedule
 * source that replaces loading. The store must hold the phone lines and the entry's call type
 * before pricing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "costing/running_call.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"
#include "support/time_zone.h"

namespace tollwick {
namespace {

using test::At;

// The settings are written straight to this section, so its line and call type must match the keys
// PriceRunningCall finds for "Work".
const std::string kSection = "PhoneLine1\\Costings\\Local Call";
// One bit per rate band, four in total: 1 + 2 + 4 + 8 = 15.
constexpr int kAllBands = 15;

struct RunningCase {
    const char* name;
    const char* entry; // "Work" is registered to Local Call
    int limitType;
    int flags;
    // Both totals are kept as stored text, so the test can also check that the store still holds
    // exactly the same strings. In the hours text the third number is minutes: "0 0 40 0" plus ten
    // minutes gives 50 * 60 seconds.
    const char* storedTotalCost;
    const char* storedTotalHours;
    DateTime start;
    DateTime now;
    float cost;
    RateBand bandNow;
    // Whether the current band's bit is set in the limit flags; false as well for an entry without
    // a call type.
    bool bandNowCounted;
    // Filled in for a cost limit, while periodSeconds is for an hours limit. The one that does not
    // apply stays zero.
    float periodCost;
    long long periodSeconds;
    bool exceeded;
};

// Ten peak minutes cost 0.3, so a stored 0.5 gives 0.8, within the limit, and 0.8 gives 1.1, past
// it. One weekend minute is priced at the 0.05 minimum, and that amount counts: 0.96 becomes 1.01,
// where the bare 0.01 would have stayed below 1.00.
TEST(PriceRunningCall, CostBandAndLimitOfTheCallSoFar) {
    // Cost limit 1.00 and hours limit 1 h throughout; Monday 09:00 is peak
    // (0.03 a minute), Saturday is weekend (0.01 a minute).
    const std::vector<RunningCase> cases = {
        {"unregistered entry: default schedule, no limit", "Home", kCostLimit, kAllBands, "0.5",
         "0 0 0 0", At(0, 9, 0), At(0, 9, 10), 0.3f, RateBand::Peak, false, 0.0f, 0, false},
        {"no limit", "Work", kNoLimit, kAllBands, "0.9", "0 0 0 0", At(0, 9, 0), At(0, 9, 10), 0.3f,
         RateBand::Peak, true, 0.0f, 0, false},
        {"cost limit: stored total plus this call", "Work", kCostLimit, kAllBands, "0.5", "0 0 0 0",
         At(0, 9, 0), At(0, 9, 10), 0.3f, RateBand::Peak, true, 0.8f, 0, false},
        {"cost limit passed", "Work", kCostLimit, kAllBands, "0.8", "0 0 0 0", At(0, 9, 0),
         At(0, 9, 10), 0.3f, RateBand::Peak, true, 1.1f, 0, true},
        {"cost limit: a band not counted adds nothing", "Work", kCostLimit,
         BandBit(RateBand::Weekend), "0.95", "0 0 0 0", At(0, 9, 0), At(0, 9, 10), 0.3f,
         RateBand::Peak, false, 0.95f, 0, false},
        {"cost limit: a call below the minimum counts the minimum", "Work", kCostLimit, kAllBands,
         "0.96", "0 0 0 0", At(5, 12, 0), At(5, 12, 1), 0.05f, RateBand::Weekend, true, 1.01f, 0,
         true},
        {"hours limit: stored hours plus this call", "Work", kHoursLimit, kAllBands, "0",
         "0 0 40 0", At(0, 9, 0), At(0, 9, 10), 0.3f, RateBand::Peak, true, 0.0f, 50 * 60, false},
        {"hours limit passed", "Work", kHoursLimit, kAllBands, "0", "0 0 55 0", At(0, 9, 0),
         At(0, 9, 10), 0.3f, RateBand::Peak, true, 0.0f, 65 * 60, true},
        {"hours limit: uncounted time adds nothing", "Work", kHoursLimit,
         BandBit(RateBand::OffPeak), "0", "0 0 55 0", At(0, 9, 0), At(0, 9, 10), 0.3f,
         RateBand::Peak, false, 0.0f, 55 * 60, false},
    };
    for (const RunningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps one case's totals and limits out of the next.
        auto store = ConfigStore::inMemory();
        InitialisePhoneLines(*store);
        SetPhoneEntryCallType(*store, "Work", "Local Call");
        store->writeInt(kSection, "LimitType", c.limitType);
        store->writeString(kSection, "CostLimit", "1.000000");
        store->writeInt(kSection, "HoursLimit", 1);
        store->writeInt(kSection, "CostRateLimitFlags", c.flags);
        store->writeString(kSection, "TotalCost", c.storedTotalCost);
        store->writeString(kSection, "TotalHours", c.storedTotalHours);

        const RunningCallCost r = PriceRunningCall({c.entry, c.start}, *store, c.now);
        EXPECT_EQ(r.phoneLineKey, "PhoneLine1");
        EXPECT_EQ(r.callTypeKey, std::string(c.entry) == "Work" ? "Local Call" : "");
        EXPECT_NEAR(r.callCost, c.cost, 1e-5);
        float segmentSum = 0.0f;
        for (const CallSegment& s : r.segments) segmentSum += s.cost;
        // At the minimum the segments add up to less than the call cost, 0.01 against 0.05, so the
        // sum is compared just for dearer calls.
        if (c.cost > 0.05f) {
            EXPECT_NEAR(segmentSum, c.cost, 1e-5);
        }
        EXPECT_EQ(r.bandNow, c.bandNow);
        EXPECT_EQ(r.bandNowCounted, c.bandNowCounted);
        // "Home" has no call type, so the limit written to the Local Call section must not reach
        // it.
        const int expectedLimit = std::string(c.entry) == "Work" ? c.limitType : kNoLimit;
        EXPECT_EQ(r.limitType, expectedLimit);
        EXPECT_NEAR(r.periodCost, c.periodCost, 1e-5);
        EXPECT_EQ(r.periodHours.totalSecondsRounded(), c.periodSeconds);
        EXPECT_EQ(r.limitExceeded, c.exceeded);
        if (expectedLimit != kNoLimit) {
            EXPECT_FLOAT_EQ(r.costLimit, 1.0f);
            EXPECT_EQ(r.hoursLimit, 1);
        }
        // An estimate: the stored totals stay as they were.
        EXPECT_EQ(store->readString(kSection, "TotalCost", ""), c.storedTotalCost);
        EXPECT_EQ(store->readString(kSection, "TotalHours", ""), c.storedTotalHours);
    }
}

TEST(PriceRunningCall, ACallAcrossTheAutumnChangeCountsTheTimeThatPassed) {
    test::ScopedTimeZone london("Europe/London");
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    SetPhoneEntryCallType(*store, "Work", "Local Call");
    store->writeInt(kSection, "LimitType", kHoursLimit);
    store->writeInt(kSection, "CostRateLimitFlags", kAllBands);
    // Sunday 27 October 2024, 01:50 BST to 01:10 GMT: twenty minutes at the
    // weekend rate, though the local times read forty minutes backwards.
    const Moment now{DateTime::fromFields(2024, 10, 27, 1, 10), test::Utc(2024, 10, 27, 1, 10)};
    LoadingScheduleSource schedules;
    const RunningCallCost r = PriceRunningCall(
        {"Work", DateTime::fromFields(2024, 10, 27, 1, 50), test::Utc(2024, 10, 27, 0, 50)}, *store,
        now, schedules);
    // 1200 seconds at 0.01 a minute are 0.2, and the same 1200 seconds go into the hours total.
    EXPECT_NEAR(r.callCost, 0.2f, 1e-6);
    EXPECT_EQ(r.periodHours.totalSecondsRounded(), 1200);
    EXPECT_EQ(r.bandNow, RateBand::Weekend);
}

// A source that hands out one prepared schedule, as a cache would.
class FixedSource : public ScheduleSource {
public:
    explicit FixedSource(RateSchedule schedule) : schedule_(std::move(schedule)) {}
    // Ignores the store and records which schedule was asked for. The returned reference points
    // into this object, so the source must outlive its use.
    const RateSchedule& Get(ConfigStore&, std::string_view line, std::string_view key) override {
        asked.push_back(std::string(line) + "|" + std::string(key));
        return schedule_;
    }
    std::vector<std::string> asked;

private:
    RateSchedule schedule_;
};

// No limit or rate is written to the store, so the results can come just from the prepared
// schedule: three minutes at 1.00 make 3.0, past its limit of 2.0. The default timetable would
// have given peak and 0.09.
TEST(PriceRunningCall, PricesWithTheScheduleItsSourceGives) {
    auto store = ConfigStore::inMemory();
    InitialisePhoneLines(*store);
    SetPhoneEntryCallType(*store, "Work", "Local Call");
    RateSchedule flat = test::FlatSchedule(RateBand::Other, 1.0f);
    flat.setLimitType(kCostLimit);
    flat.setCostLimit(2.0f);
    flat.setCostRateLimitFlags(kAllBands);
    FixedSource source(std::move(flat));

    const RunningCallCost r = PriceRunningCall({"Work", At(0, 9, 0)}, *store, At(0, 9, 3), source);
    // Comparing the whole list also shows that one pricing asks the source once.
    EXPECT_EQ(source.asked, std::vector<std::string>{"PhoneLine1|Local Call"});
    EXPECT_FLOAT_EQ(r.callCost, 3.0f);
    EXPECT_EQ(r.bandNow, RateBand::Other);
    EXPECT_EQ(r.limitType, kCostLimit);
    EXPECT_TRUE(r.limitExceeded);
}

} // namespace
} // namespace tollwick
