/*
 * Pins down which calls a report shows for a given period, date range and bill start day. The
 * current time is always passed in, so every case is a fixed pair of dates on either side of a
 * boundary. Periods go by calendar fields and not by elapsed time, and a range can only narrow
 * what the period already lets through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporting/report_filter.h"

namespace tollwick {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromFields(y, mo, d, h, mi);
}

struct FilterCase {
    const char* name;
    DateTime start;
    DateTime now;
    // The expected answers for the three limited periods; AllEntries accepts every case, even a
    // null or invalid start.
    bool today, week, month;
};

TEST(PassesFilter, PeriodsByCalendarFields) {
    const DateTime monday = At(2026, 12, 21, 10, 0); // a Monday
    // Weeks begin on Monday and the days before a year's first Monday form week 0. The day before
    // this Friday is in the same run of seven days but in another year, so it does not count as
    // this week.
    const DateTime newYear = At(2027, 1, 1, 12, 0);  // a Friday, week 0
    const std::vector<FilterCase> cases = {
        {"same moment", monday, monday, true, true, true},
        {"Sunday 23:59 before a Monday", At(2026, 12, 20, 23, 59), monday, false, false, true},
        {"Monday 00:01", At(2026, 12, 21, 0, 1), monday, true, true, true},
        {"last days of December are not in January's week 0", At(2026, 12, 31, 9, 0), newYear,
         false, false, false},
        {"1 January is in week 0", At(2027, 1, 1, 0, 30), newYear, true, true, true},
        {"same day of another month", At(2026, 11, 21, 10, 0), monday, false, false, false},
        {"same month a year before", At(2025, 12, 21, 10, 0), monday, false, false, false},
        {"null start", DateTime::null(), monday, false, false, false},
        {"invalid start", DateTime::invalid(), monday, false, false, false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PassesFilter(c.start, c.now, ReportPeriod::Today), c.today);
        EXPECT_EQ(PassesFilter(c.start, c.now, ReportPeriod::ThisWeek), c.week);
        EXPECT_EQ(PassesFilter(c.start, c.now, ReportPeriod::ThisMonth), c.month);
        EXPECT_TRUE(PassesFilter(c.start, c.now, ReportPeriod::AllEntries));
    }
}

TEST(PassesFilter, OneYearAgoInTheSameWeekNumberIsNotThisWeek) {
    const DateTime now = At(2026, 6, 17, 12, 0);
    const DateTime yearAgo = At(2025, 6, 18, 12, 0);
    // Both days are Wednesdays in week 24 of their years. The assertion makes sure that only the
    // year can tell them apart; otherwise the test would prove nothing.
    ASSERT_EQ(now.weekOfYear(), yearAgo.weekOfYear());
    EXPECT_FALSE(PassesFilter(yearAgo, now, ReportPeriod::ThisWeek));
}

TEST(ReportFilter, DateRangeIsInclusiveByStartDateAndNarrowsThePeriod) {
    const DateTime now = At(2026, 12, 21, 10, 0);
    ReportFilter f;
    f.fromDate = At(2026, 12, 5);
    // The end is given as midnight on the 20th, yet a call at 23:59 that day passes: dates are
    // compared, not moments.
    f.toDate = At(2026, 12, 20);
    EXPECT_FALSE(f.passes(At(2026, 12, 4, 23, 59), now));
    EXPECT_TRUE(f.passes(At(2026, 12, 5, 0, 0), now));
    EXPECT_TRUE(f.passes(At(2026, 12, 20, 23, 59), now));
    EXPECT_FALSE(f.passes(At(2026, 12, 21, 0, 0), now));
    EXPECT_FALSE(f.passes(DateTime::null(), now));

    f.period = ReportPeriod::ThisWeek; // week of the 21st: the range holds none of it
    // The 20th is inside the range but is the Sunday before this week, so the period alone refuses
    // it.
    EXPECT_FALSE(f.passes(At(2026, 12, 20, 12, 0), now));
    // Without an end the range is open upwards, and the start date still applies.
    f.toDate.reset();
    EXPECT_TRUE(f.passes(At(2026, 12, 21, 8, 0), now));
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

TEST(PassesFilter, LastMonthAndBillsFollowTheBillStartDay) {
    const DateTime now = DateTime::fromFields(2027, 1, 20, 10, 0);
    const struct {
        DateTime start;
        // The day on which a bill begins. With 15 and a current date of 20 January, this bill runs
        // from 15 January and the last one from 15 December to 14 January. With 1, bills are plain
        // calendar months, and last month reaches back over the new year.
        int billDay;
        bool thisMonth, lastMonth;
    } cases[] = {
        {DateTime::fromFields(2027, 1, 2), 1, true, false},
        {DateTime::fromFields(2026, 12, 31, 23, 59), 1, false, true},
        {DateTime::fromFields(2026, 12, 1), 1, false, true},
        {DateTime::fromFields(2026, 11, 30, 23, 59), 1, false, false},
        {DateTime::fromFields(2027, 1, 15), 15, true, false},
        {DateTime::fromFields(2027, 1, 14, 23, 59), 15, false, true},
        {DateTime::fromFields(2026, 12, 15), 15, false, true},
        {DateTime::fromFields(2026, 12, 14, 12, 0), 15, false, false},
        {DateTime::fromFields(2027, 1, 21), 15, true, false}, // later this bill
        {DateTime::invalid(), 15, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IsoDateTimeText(c.start) + " bill day " + std::to_string(c.billDay));
        EXPECT_EQ(PassesFilter(c.start, now, ReportPeriod::ThisMonth, c.billDay), c.thisMonth);
        EXPECT_EQ(PassesFilter(c.start, now, ReportPeriod::LastMonth, c.billDay), c.lastMonth);
    }
    // The wording follows the start day: a day other than the first speaks of a bill, and day 1 of
    // a month.
    EXPECT_EQ(ReportPeriodText(ReportPeriod::ThisMonth, 15), "This bill");
    EXPECT_EQ(ReportPeriodText(ReportPeriod::LastMonth, 1), "Last Month");
}

} // namespace
} // namespace tollwick
