/*
 * Tests the text of a time span and the month and week numbers of a date. FormatDuration is held
 * against a fixed table and against a printf version kept here as a reference, over many sizes and
 * both signs. GetPeriodNumbers reads the current clock, which the tests replace, and
 * PeriodNumbersOf is compared day by day with strftime's %W.
 */
#include "platform/duration.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "platform/clock.h"

namespace tollwick {
namespace {

TEST(FormatDuration, Table) {
    struct Case {
        long long seconds;
        const char* text;
    };
    // Hours are padded to three characters, the minus sign included, and grow wider when they need
    // more. The sign also stands before a zero hour, as in " -0:39:00".
    const Case cases[] = {
        {0, "  0:00:00"},         {100 * 3600 + 5 * 60 + 7, "100:05:07"},
        {59, "  0:00:59"},        {60, "  0:01:00"},
        {3599, "  0:59:59"},      {3600, "  1:00:00"},
        {24 * 3600, " 24:00:00"}, {1000 * 3600 + 1, "1000:00:01"},
        {-39 * 60, " -0:39:00"},  {-(3600 + 60), " -1:01:00"},
        {-1, " -0:00:01"},        {-(100 * 3600 + 7), "-100:00:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(TimeSpan::fromSeconds(c.seconds)), c.text) << c.seconds;
}

// The text is made by hand: it is the printf form's for spans of every size,
// sign and fraction of a second.
TEST(FormatDuration, IsThePrintfForm) {
    const auto printfForm = [](TimeSpan span) {
        // A span that rounds to zero seconds gets no sign, so -0.3 seconds does not read as minus
        // zero.
        const bool negative = span.days < 0 && span.totalSecondsRounded() != 0;
        const double d = negative ? -span.days : span.days;
        // Half a second in days, but added below to hours and to fractions of an hour or a minute,
        // where it is a far smaller nudge: about 0.00035 seconds on the seconds. It lifts values a
        // hair below a whole second, while 6.7 still shows as 6.
        const double half = 0.5 / 86400;
        const int hours = static_cast<int>(d * 24 + half);
        int minutes = static_cast<int>((d * 24 - std::trunc(d * 24) + half) * 60);
        // The nudge can turn a fraction just under 1 into 60. The hours have taken the same nudge
        // and carried already, so the minutes go back to 0.
        if (minutes >= 60) minutes -= 60;
        int seconds = static_cast<int>((d * 1440 - std::trunc(d * 1440) + half) * 60);
        if (seconds >= 60) seconds -= 60;
        char hoursText[24], text[48];
        // The sign is written as text because an hour count of 0 would lose it in %d.
        std::snprintf(hoursText, sizeof hoursText, negative ? "-%d" : "%d", hours);
        std::snprintf(text, sizeof text, "%3s:%02d:%02d", hoursText, minutes, seconds);
        return std::string(text);
    };
    // The largest value, 7.2e11 seconds, is 200,000,000 hours, which still fits the int in
    // printfForm.
    for (const double seconds : {0.0, 0.4, 0.5, 0.6, 1.0, 9.5, 59.5, 59.999, 60.0, 599.5, 3599.5,
                                 3600.0, 35999.0, 36000.0, 359999.0, 360000.0, 3.6e7, 7.2e11})
        for (const double sign : {1.0, -1.0}) {
            const TimeSpan span{sign * seconds / 86400};
            EXPECT_EQ(FormatDuration(span), printfForm(span)) << sign * seconds;
        }
    // 7 shares no factor with 60, so the steps pass through every second of the minute.
    for (long long s = -100000; s <= 100000; s += 7) {
        const TimeSpan span = TimeSpan::fromSeconds(s);
        ASSERT_EQ(FormatDuration(span), printfForm(span)) << s;
    }
}

TEST(FormatDuration, RoundsToTheNearestSecond) {
    EXPECT_EQ(FormatDuration(TimeSpan{(7.0 - 0.3) / 86400}), "  0:00:06");
    EXPECT_EQ(FormatDuration(TimeSpan{(7.0 - 1e-7) / 86400}), "  0:00:07");
    EXPECT_EQ(FormatDuration(TimeSpan{-0.3 / 86400}), "  0:00:00");
    // A span computed by subtraction lands a hair off whole seconds.
    const DateTime a = DateTime::fromFields(2006, 3, 4, 18, 30, 5);
    const DateTime b = DateTime::fromFields(2006, 3, 5, 19, 31, 6);
    EXPECT_EQ(FormatDuration(b - a), " 25:01:01");
}

TEST(GetPeriodNumbers, FollowsTheClock) {
    struct Case {
        int y, m, d;
        int month, week;
    };
    const Case cases[] = {
        {2017, 1, 1, 1, 0}, // Sunday 1 January
        {2017, 1, 2, 1, 1}, // Monday after it
        {2018, 12, 31, 12, 53},
        {2006, 3, 4, 3, 9},
        // 2019 begins on a Tuesday: 1-6 January are week 0.
        {2019, 1, 1, 1, 0},
        {2019, 1, 6, 1, 0},
        {2019, 1, 7, 1, 1},
        {2019, 12, 31, 12, 52},
    };
    for (const Case& c : cases) {
        // The last second of the day must still count as that day. The clock is declared before
        // the ScopedClock that refers to it, so it is destroyed after it.
        ManualClock clock(DateTime::fromFields(c.y, c.m, c.d, 23, 59, 59));
        ScopedClock scoped(clock);
        const PeriodNumbers p = GetPeriodNumbers();
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.week, c.week);
    }
}

TEST(GetPeriodNumbers, AgreesWithStrftimeForEveryDayOfSomeYears) {
    // Years beginning on Monday (2024), Tuesday (2019), Wednesday (2020),
    // Thursday (2015), Friday (2016), Saturday (2000) and Sunday (2023), and 1999.
    for (int year : {1999, 2000, 2015, 2016, 2019, 2020, 2023, 2024}) {
        // Steps go from noon to noon, so a tiny rounding error in the sum cannot slip into the day
        // before.
        for (DateTime t = DateTime::fromFields(year, 1, 1, 12); t.fields()->year == year;
             t = t + TimeSpan::fromSeconds(86400)) {
            const auto f = *t.fields();
            std::tm tm{};
            tm.tm_year = f.year - 1900;
            tm.tm_mon = f.month - 1;
            tm.tm_mday = f.day;
            tm.tm_hour = 12;
            tm.tm_isdst = -1;
            // mktime fills in the weekday and the day of the year, from which %W is worked out.
            std::mktime(&tm);
            char week[8];
            std::strftime(week, sizeof week, "%W", &tm);
            ASSERT_EQ(PeriodNumbersOf(t).week, std::atoi(week)) << IsoDateTimeText(t);
            ASSERT_EQ(PeriodNumbersOf(t).month, f.month);
        }
    }
}

} // namespace
} // namespace tollwick
