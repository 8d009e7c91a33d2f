/*
 * Checks when a call type nearing its limit gives an early warning, and what the warning says.
 * Prices are made by hand and passed to TakeEarlyWarning with a share in percent and a date.
 * Whether a period has already had its warning carries over from call to call on the same store,
 * so the order of calls within the first test matters.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

#include "costing/early_warning.h"
#include "costing/limit_period.h"
#include "costing/rate_schedule.h"
#include "store/config_store.h"
#include "store/general_settings.h"

namespace tollwick {
namespace {

// Builds a priced call with limits of 10.00 and 10 hours. A total equal to the limit has not
// passed it: 600 minutes is still within, 601 is over.
RunningCallCost Priced(int limitType, float periodCost, int periodMinutes) {
    RunningCallCost priced;
    priced.phoneLineKey = "PhoneLine1";
    priced.callTypeKey = "Local Call";
    priced.limitType = limitType;
    priced.costLimit = 10.0f;
    priced.hoursLimit = 10;
    priced.hoursLimitSpan = TimeSpan::fromParts(0, 10, 0, 0);
    priced.periodCost = periodCost;
    priced.periodHours = TimeSpan::fromParts(0, 0, periodMinutes, 0);
    priced.limitExceeded = limitType == kCostLimit ? periodCost > 10.0f : periodMinutes > 600;
    return priced;
}

DateTime Day(int month, int day) { return DateTime::fromFields(2027, month, day, 12, 0); }

// Once per call type and period: at the share, never again that period, again
// in the next one (which the bill start day moves).
TEST(EarlyWarning, OncePerPeriodAtItsShare) {
    const char* old = std::setlocale(LC_MONETARY, "C");
    auto store = ConfigStore::inMemory();
    // The steps share one store and build on each other. The share of 10.00 is 8.00 and must be
    // passed, not just reached; for hours it is 480 minutes, so 481 warns. The step without a
    // limit leaves April unused, which is why the hours step can still warn on the same day.
    const struct {
        const char* name;
        RunningCallCost priced;
        DateTime now;
        bool warned;
    } steps[] = {
        {"below the share", Priced(kCostLimit, 7.9f, 0), Day(1, 10), false},
        {"at the share exactly", Priced(kCostLimit, 8.0f, 0), Day(1, 10), false},
        {"past the share", Priced(kCostLimit, 8.1f, 0), Day(1, 10), true},
        {"not again that month", Priced(kCostLimit, 9.0f, 0), Day(1, 31), false},
        {"again the next month", Priced(kCostLimit, 8.5f, 0), Day(2, 1), true},
        {"a passed limit has its own warning", Priced(kCostLimit, 11.0f, 0), Day(3, 1), false},
        {"and the period counts as warned", Priced(kCostLimit, 9.0f, 0), Day(3, 2), false},
        {"no limit", Priced(kNoLimit, 9.0f, 0), Day(4, 1), false},
        {"hours past the share", Priced(kHoursLimit, 0.0f, 481), Day(4, 1), true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const auto warning = TakeEarlyWarning(*store, s.priced, 80, s.now);
        EXPECT_EQ(warning.has_value(), s.warned);
    }
    const auto cost = TakeEarlyWarning(*store, Priced(kCostLimit, 8.5f, 0), 80, Day(5, 1));
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->title, "Local Call: 80% of the cost limit");
    EXPECT_EQ(cost->text, "Local Call has used 8.50 of its 10.00 limit; 1.50 is left this month.");
    // 541 minutes is one more than 90% of 600, and 59 minutes are left.
    const auto hours = TakeEarlyWarning(*store, Priced(kHoursLimit, 0.0f, 541), 90, Day(6, 1));
    ASSERT_TRUE(hours);
    EXPECT_EQ(hours->text,
              "Local Call has used 9:01:00 of its 10 hour limit; 0:59:00 is left this month.");

    // With the bill starting on the 15th, the bill from 15 June runs to 14 July.
    SetBillStartDay(*store, "PhoneLine1", 15);
    // June has already warned on the 1st, but the bill from 15 June is a new period.
    EXPECT_TRUE(TakeEarlyWarning(*store, Priced(kCostLimit, 8.5f, 0), 80, Day(6, 20)));
    // A new calendar month within the same bill, so no second warning.
    EXPECT_FALSE(TakeEarlyWarning(*store, Priced(kCostLimit, 8.5f, 0), 80, Day(7, 1)));
    EXPECT_FALSE(TakeEarlyWarning(*store, Priced(kCostLimit, 8.5f, 0), 80, Day(7, 14)));
    const auto bill = TakeEarlyWarning(*store, Priced(kCostLimit, 8.5f, 0), 80, Day(7, 15));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->text, "Local Call has used 8.50 of its 10.00 limit; 1.50 is left this bill.");
    std::setlocale(LC_MONETARY, old);
}

// A stored value outside 50 to 99 reads as 0, which is off, and is not moved to the nearest bound.
TEST(EarlyWarning, TheShareIsOffOutsideFiftyToNinetyNine) {
    auto store = ConfigStore::inMemory();
    const struct {
        int stored;
        int read;
    } cases[] = {{0, 0}, {49, 0}, {50, 50}, {80, 80}, {99, 99}, {100, 0}, {-5, 0}};
    // Has to come before the loop, while nothing is stored yet.
    EXPECT_EQ(GetWarnPercent(*store), 0) << "off by default";
    for (const auto& c : cases) {
        store->writeInt(kSettingsSection, "WarnPercent", c.stored);
        EXPECT_EQ(GetWarnPercent(*store), c.read) << c.stored;
    }
    // With a share of 0 there is no warning, even at 9.90 of 10.00.
    EXPECT_FALSE(TakeEarlyWarning(*store, Priced(kCostLimit, 9.9f, 0), 0, Day(1, 1)));
}

} // namespace
} // namespace tollwick
