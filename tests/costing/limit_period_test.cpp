/*
 * Checks where limit periods begin and end, and when the stored totals restart. The first two
 * tests ask for a period's number and bounds directly. The other two save a schedule in a memory
 * store, move a manual clock and run CheckLimitPeriods as a start would, then look at TotalCost.
 * LastResetValue in the schedule's section links the two halves: it holds the number of the period
 * that the total belongs to.
 */
#include <gtest/gtest.h>

#include <memory>

#include "costing/cost_limits.h"
#include "costing/limit_period.h"
#include "costing/rate_schedule.h"
#include "platform/clock.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

DateTime D(int year, int month, int day) { return DateTime::fromFields(year, month, day); }

// A period takes the number of the month it starts in, so with bill day 15 the 14th of January
// 2027 is in period 12, from 15 December 2026. The start day belongs to the period and the end day
// to the next one.
TEST(LimitPeriod, BillStartDayMovesTheMonthlyPeriod) {
    const struct {
        DateTime date;
        int billDay;
        int month;           // the period number
        DateTime start, end; // the period's bounds
    } cases[] = {
        {D(2027, 1, 14), 1, 1, D(2027, 1, 1), D(2027, 2, 1)},
        {D(2027, 1, 14), 15, 12, D(2026, 12, 15), D(2027, 1, 15)},
        {D(2027, 1, 15), 15, 1, D(2027, 1, 15), D(2027, 2, 15)},
        {D(2027, 1, 31), 15, 1, D(2027, 1, 15), D(2027, 2, 15)},
        {D(2027, 2, 1), 15, 1, D(2027, 1, 15), D(2027, 2, 15)},
        {D(2027, 2, 14), 15, 1, D(2027, 1, 15), D(2027, 2, 15)},
        {D(2027, 2, 15), 15, 2, D(2027, 2, 15), D(2027, 3, 15)},
        {D(2027, 2, 28), 15, 2, D(2027, 2, 15), D(2027, 3, 15)},
        {D(2028, 2, 29), 15, 2, D(2028, 2, 15), D(2028, 3, 15)},
        {D(2027, 3, 1), 15, 2, D(2027, 2, 15), D(2027, 3, 15)},
        {D(2027, 3, 1), 28, 2, D(2027, 2, 28), D(2027, 3, 28)},
        {D(2027, 2, 27), 28, 1, D(2027, 1, 28), D(2027, 2, 28)},
        {D(2026, 12, 31), 15, 12, D(2026, 12, 15), D(2027, 1, 15)},
        {D(2027, 1, 14), 0, 1, D(2027, 1, 1), D(2027, 2, 1)}, // out of range: day 1
        {D(2027, 1, 14), 29, 1, D(2027, 1, 1), D(2027, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IsoDateTimeText(c.date) + " bill day " + std::to_string(c.billDay));
        // Asks at 13:00, so the number is also checked at a time other than the start of the day.
        EXPECT_EQ(
            BillingPeriodNumbersOf(c.date + TimeSpan::fromParts(0, 13, 0, 0), c.billDay).month,
            c.month);
        const LimitPeriodBounds bounds = LimitPeriodOf(c.date, kResetMonthly, c.billDay);
        EXPECT_EQ(IsoDateTimeText(bounds.start), IsoDateTimeText(c.start));
        EXPECT_EQ(IsoDateTimeText(bounds.end), IsoDateTimeText(c.end));
    }
}

// 1 January 2027 is a Friday, so the week of Monday 28 December is cut short there and a piece of
// three days runs to Monday 4 January. The bill day of 15 passed in has no effect on weeks.
TEST(LimitPeriod, WeeksRunFromMondayAndRestartAtNewYear) {
    const struct {
        DateTime date;
        DateTime start, end;
    } cases[] = {
        {D(2026, 12, 16), D(2026, 12, 14), D(2026, 12, 21)},
        {D(2026, 12, 14), D(2026, 12, 14), D(2026, 12, 21)},
        {D(2026, 12, 29), D(2026, 12, 28), D(2027, 1, 1)},
        {D(2027, 1, 2), D(2027, 1, 1), D(2027, 1, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IsoDateTimeText(c.date));
        const LimitPeriodBounds bounds = LimitPeriodOf(c.date, kResetWeekly, 15);
        EXPECT_EQ(IsoDateTimeText(bounds.start), IsoDateTimeText(c.start));
        EXPECT_EQ(IsoDateTimeText(bounds.end), IsoDateTimeText(c.end));
    }
}

// The start-up restart follows the line's bill start day: with day 15 a
// monthly limit restarts on the 15th and not on the 1st.
TEST(LimitPeriod, StartUpRestartsTotalsOnTheBillStartDay) {
    auto store = ConfigStore::inMemory();
    store->writeString("", "CurrentPhoneLine", "PhoneLine1");
    SetBillStartDay(*store, "PhoneLine1", 15);
    ManualClock clock(DateTime::fromFields(2027, 1, 20, 10, 0, 0));
    // Declared after the clock it refers to, so it is destroyed first.
    const ScopedClock scoped(clock);
    RateSchedule schedule;
    schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
    schedule.setLimitType(kCostLimit);
    schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    const std::string section = ScheduleSection("PhoneLine1", "Local Call");
    // 20 January is in the bill from 15 January, which is period 1. The default of -1 would show
    // that nothing was stored.
    EXPECT_EQ(store->readInt(section, "LastResetValue", -1), 1);

    // The starts run in date order on one store, and each restart has to be remembered: 1 March
    // stays quiet only because 15 February recorded its period.
    const struct {
        DateTime day;
        bool restarted;
    } starts[] = {
        {DateTime::fromFields(2027, 1, 31, 9, 0, 0), false},
        {DateTime::fromFields(2027, 2, 1, 9, 0, 0), false},
        {DateTime::fromFields(2027, 2, 14, 23, 59, 0), false},
        {DateTime::fromFields(2027, 2, 15, 0, 0, 0), true},
        {DateTime::fromFields(2027, 3, 1, 9, 0, 0), false},
        {DateTime::fromFields(2027, 3, 15, 9, 0, 0), true},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(IsoDateTimeText(s.day));
        // Put back before each start, so every case has a total to lose. A restart writes "0.00",
        // and the longer text shows that the total was left untouched.
        store->writeString(section, "TotalCost", "3.000000");
        clock.set(s.day);
        CheckLimitPeriods(*store);
        EXPECT_EQ(store->readString(section, "TotalCost", ""), s.restarted ? "0.00" : "3.000000");
    }
}

// A new day keeps the totals of today's period: the next start does not
// restart them, and the new period's end restarts them as usual.
TEST(LimitPeriod, ChangingTheDayKeepsTodaysTotals) {
    auto store = ConfigStore::inMemory();
    store->writeString("", "CurrentPhoneLine", "PhoneLine1");
    ManualClock clock(DateTime::fromFields(2027, 1, 10, 10, 0, 0));
    const ScopedClock scoped(clock);
    const std::string section = ScheduleSection("PhoneLine1", "Local Call");
    RateSchedule schedule;
    schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
    schedule.setLimitType(kCostLimit);
    schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    // The total that the change of day must not lose.
    store->writeString(section, "TotalCost", "3.000000");

    ChangeBillStartDay(*store, "PhoneLine1", 15); // 10 January: the bill from 15 December
    EXPECT_EQ(GetBillStartDay(*store, "PhoneLine1"), 15);
    // Saving on 10 January with the default bill day belongs to period 1, but with day 15 the same
    // date is in period 12. If the stored number stayed at 1, the next check would take this for a
    // new period and clear the total.
    EXPECT_EQ(store->readInt(section, "LastResetValue", -1), 12);
    // Same date and matching number, so nothing restarts.
    CheckLimitPeriods(*store);
    EXPECT_EQ(store->readString(section, "TotalCost", ""), "3.000000");
    // 15 January opens period 1; the stored 12 no longer matches and the total restarts.
    clock.set(DateTime::fromFields(2027, 1, 15, 9, 0, 0));
    CheckLimitPeriods(*store);
    EXPECT_EQ(store->readString(section, "TotalCost", ""), "0.00");
}

} // namespace
} // namespace tollwick
