/*
 * Pins down how dates are stored, checked, calculated with and written as text. A date is a number
 * of days from 30 December 1899 with the time of day as its fraction, and many of the cases sit
 * where that form is delicate: before the epoch, at the last second of a year and a hair below a
 * whole second. The ISO text has one fixed form, while DateTimeText follows LC_TIME and so needs
 * the British and German locales installed.
 */
#include "platform/datetime.h"

#include <clocale>
#include <gtest/gtest.h>

#include "support/locale_guard.h"

namespace tollwick {
namespace {

TEST(DateTime, EpochAnchors) {
    EXPECT_DOUBLE_EQ(DateTime::fromFields(2000, 1, 1).date, 36526.0);
    EXPECT_DOUBLE_EQ(DateTime::fromFields(2000, 1, 1, 12, 0, 0).date, 36526.5);
    EXPECT_DOUBLE_EQ(DateTime::fromFields(1899, 12, 30).date, 0.0);
    // Before the epoch the whole part counts backwards but the fraction still runs forward through
    // the day: 06:00 on the day before is -1.25 and 18:00 is -1.75, the smaller number for the
    // later time.
    EXPECT_DOUBLE_EQ(DateTime::fromFields(1899, 12, 29, 6, 0, 0).date, -1.25);
    EXPECT_DOUBLE_EQ(DateTime::fromFields(1899, 12, 29, 18, 0, 0).date, -1.75);
    EXPECT_DOUBLE_EQ(DateTime::fromFields(100, 1, 1).date, -657434.0);
}

TEST(DateTime, RejectsFieldsOutOfRange) {
    struct Case {
        int y, m, d, h, mi, s;
    };
    // Each case breaks a single field: a 29 February outside a leap year, month 13, day 0, hour
    // 24, minute 60, second 60, and the years just outside 100 to 9999.
    const Case cases[] = {{2001, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},
                          {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60},
                          {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::fromFields(c.y, c.m, c.d, c.h, c.mi, c.s).status,
                  DateTimeStatus::Invalid)
            << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    // 2000 is a leap year because 400 divides it; 1900 is divisible by 100 but not by 400.
    EXPECT_TRUE(DateTime::fromFields(2000, 2, 29).valid());
    EXPECT_FALSE(DateTime::fromFields(1900, 2, 29).valid());
}

TEST(DateTime, CalendarRoundTripsToTheSecond) {
    // Every 7th day from 100 to 9999 at a second that walks through the day,
    // plus the last second of each year.
    int checked = 0;
    // Years go in steps of 37 and the days are 1, 10, 19 and 28, which exist in every month. That
    // makes 268 years and 12,864 dates.
    for (int year = 100; year <= 9999; year += 37) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; day += 9) {
                // For 1 January 100 this is 700 + 31 + 1 = 732, or 00:12:12.
                const int second = (year * 7 + month * 31 + day) % 86400;
                const DateTime t = DateTime::fromFields(year, month, day, second / 3600,
                                                        second / 60 % 60, second % 60);
                ASSERT_TRUE(t.valid());
                const auto f = t.fields();
                ASSERT_TRUE(f);
                ASSERT_EQ(f->year, year);
                ASSERT_EQ(f->month, month);
                ASSERT_EQ(f->day, day);
                ASSERT_EQ(f->hour * 3600 + f->minute * 60 + f->second, second);
                ++checked;
            }
        }
        // The fraction is closest to a full day here, so careless rounding would show as 1 January
        // of the next year. The day of the year counts from 1.
        const auto last = DateTime::fromFields(year, 12, 31, 23, 59, 59).fields();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->dayOfYear,
                  (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 366 : 365);
        EXPECT_EQ(last->second, 59);
    }
    // Loops that never ran would pass all the checks inside them; this catches that.
    EXPECT_GT(checked, 1000);
}

TEST(DateTime, WeekdayAndWeekAroundNewYear) {
    struct Case {
        int y, m, d;
        int weekday;
        int week;
    };
    // Weekdays count from Monday as 0, and the week is the number of Mondays the year has had so
    // far. 2018 begins on a Monday and its 53rd falls on 31 December, hence week 53.
    const Case cases[] = {
        {2017, 1, 1, 6, 0}, // Sunday 1 January: week 0
        {2017, 1, 2, 0, 1}, // the following Monday: week 1
        {2018, 1, 1, 0, 1}, // Monday 1 January: week 1 at once
        {2018, 12, 31, 0, 53}, {2016, 12, 31, 5, 52}, {2000, 1, 1, 5, 0}, // Saturday
        {1899, 12, 30, 5, 52}, {1800, 1, 1, 2, 0},                        // Wednesday
    };
    for (const Case& c : cases) {
        // The time is past noon on purpose for the test's reach: rounding the stored number, or
        // flooring a negative one as in 1800, would land on a neighbouring day.
        const DateTime t = DateTime::fromFields(c.y, c.m, c.d, 13, 5, 0);
        EXPECT_EQ(t.fields()->weekday, c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.weekOfYear(), c.week) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(DateTime, SpansAddAndSubtract) {
    const DateTime start = DateTime::fromFields(2000, 2, 28, 23, 59, 30);
    const DateTime end = start + TimeSpan::fromSeconds(45);
    EXPECT_EQ(IsoDateTimeText(end), "2000-02-29 00:00:15");
    EXPECT_EQ((end - start).totalSecondsTruncated(), 45);
    EXPECT_EQ((start - end).totalSecondsTruncated(), -45);
    EXPECT_EQ(IsoDateTimeText(end - TimeSpan::fromParts(1, 0, 0, 15)), "2000-02-28 00:00:00");
    // Across the epoch, where the stored form changes direction.
    const DateTime before = DateTime::fromFields(1899, 12, 29, 23, 0, 0);
    // Before the epoch, plain addition goes wrong: 23:00 is stored as about -1.958, and adding
    // 0.083 gives -1.875, which reads as 21:00 on the same day. The sum has to be made on a
    // continuous scale and turned back.
    const DateTime after = before + TimeSpan::fromSeconds(7200);
    EXPECT_EQ(IsoDateTimeText(after), "1899-12-30 01:00:00");
    EXPECT_EQ((after - before).totalSecondsRounded(), 7200);
    EXPECT_TRUE(before < after);
    // Null takes no part in arithmetic: a span added to it gives no valid date.
    EXPECT_FALSE((DateTime::null() + TimeSpan::fromSeconds(1)).valid());
}

TEST(TimeSpan, TotalSeconds) {
    EXPECT_EQ(TimeSpan{1.5 / 86400}.totalSecondsTruncated(), 1);
    EXPECT_EQ(TimeSpan{1.5 / 86400}.totalSecondsRounded(), 2);
    EXPECT_EQ(TimeSpan::fromSeconds(3 * 86400 + 7).totalSecondsTruncated(), 3 * 86400 + 7);
    // 1e-13 of a day is about 0.00000001 seconds. Truncation has to forgive such a shortfall,
    // which subtracting dates can leave behind, or 7 seconds would count as 6.
    EXPECT_EQ(TimeSpan{7.0 / 86400 - 1e-13}.totalSecondsTruncated(), 7);
}

TEST(DateTime, IsoTextRoundTrip) {
    EXPECT_EQ(IsoDateTimeText(*ParseIsoDateTime("2006-03-04 18:30:05")), "2006-03-04 18:30:05");
    EXPECT_EQ(IsoDateTimeText(*ParseIsoDateTime("2006-03-04")), "2006-03-04 00:00:00");
    // The whole text must fit, so a trailing x spoils both the long and the short form, and fields
    // out of range are refused as in fromFields.
    for (const char* bad : {"", "2006-02-30 00:00:00", "yesterday", "2006-03-04 25:00:00",
                            "2006-03-04 10:00:00x", "2006-03-04x"})
        EXPECT_FALSE(ParseIsoDateTime(bad)) << bad;
    EXPECT_EQ(IsoDateTimeText(DateTime::null()), "");
}

TEST(DateTimeText, FollowsTheLocale) {
    struct Case {
        const char* locale;
        const char* midnight;
        const char* afternoon;
        const char* windowsMidnight = nullptr; // where Windows' locale data differ
        const char* windowsAfternoon = nullptr;
    };
    // At exactly midnight the time is left out and the date stands alone. A row without Windows
    // texts leaves those pointers null, and the common ones apply there too.
    const Case cases[] = {
        {"C", "03/04/06", "03/04/06 18:30:05"},
        {"en_GB.UTF-8", "04/03/06", "04/03/06 18:30:05", "04/03/2006", "04/03/2006 18:30:05"},
        {"de_DE.UTF-8", "04.03.2006", "04.03.2006 18:30:05", "4.3.2006", "4.3.2006 18:30:05"},
    };
    for (const Case& c : cases) {
        test::LocaleGuard guard(LC_TIME, c.locale);
        if (!guard.active()) {
            ADD_FAILURE() << "locale " << c.locale << " is not installed (scripts/setup makes it)";
            continue;
        }
#ifdef _WIN32
        const char* midnight = c.windowsMidnight ? c.windowsMidnight : c.midnight;
        const char* afternoon = c.windowsAfternoon ? c.windowsAfternoon : c.afternoon;
#else
        const char* midnight = c.midnight;
        const char* afternoon = c.afternoon;
#endif
        EXPECT_EQ(DateTimeText(DateTime::fromFields(2006, 3, 4)), midnight) << c.locale;
        EXPECT_EQ(DateTimeText(DateTime::fromFields(2006, 3, 4, 18, 30, 5)), afternoon) << c.locale;
    }
    EXPECT_EQ(DateTimeText(DateTime::invalid()), "");
    // Years before 1900 too, which Windows' strftime refuses.
    test::LocaleGuard german(LC_TIME, "de_DE.UTF-8");
    EXPECT_EQ(FormatDateTime(DateTime::fromFields(1850, 3, 4, 18, 30, 5), "%d.%m.%Y %A %H:%M"),
              "04.03.1850 Montag 18:30");
}

} // namespace
} // namespace tollwick
