/*
 * Checks the conversions between local wall-clock times and UTC instants, and a manual clock that
 * runs on them. The functions under test take no zone argument, so each test first puts a zone in
 * force with a ScopedTimeZone and keeps it alive over its checks. Expected values are written as
 * UTC fields through Utc, next to the local fields they must match.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/instant.h"
#include "support/time_zone.h"

namespace tollwick {
namespace {

using test::Utc;

// Europe/London in 2024: 31 March 01:00 GMT becomes 02:00 BST; 27 October
// 02:00 BST becomes 01:00 GMT.
TEST(Instant, LocalTimesAcrossTheClockChanges) {
    test::ScopedTimeZone london("Europe/London");
    struct Case {
        const char* name;
        DateTime local;
        Instant instant;
    };
    // British summer time is an hour ahead, so 12:00 on 1 July is 11:00 UTC. The skipped 01:30 is
    // taken with the winter offset of 0 and stays 01:30 UTC; the repeated 01:30 is taken as summer
    // time, 00:30 UTC.
    const Case cases[] = {
        {"winter", DateTime::fromFields(2024, 1, 15, 12, 0), Utc(2024, 1, 15, 12, 0)},
        {"summer", DateTime::fromFields(2024, 7, 1, 12, 0), Utc(2024, 7, 1, 11, 0)},
        {"last second before spring", DateTime::fromFields(2024, 3, 31, 0, 59, 59),
         Utc(2024, 3, 31, 0, 59, 59)},
        {"first second after spring", DateTime::fromFields(2024, 3, 31, 2, 0),
         Utc(2024, 3, 31, 1, 0)},
        {"skipped by spring: the offset before", DateTime::fromFields(2024, 3, 31, 1, 30),
         Utc(2024, 3, 31, 1, 30)},
        {"twice in autumn: the first", DateTime::fromFields(2024, 10, 27, 1, 30),
         Utc(2024, 10, 27, 0, 30)},
        {"after autumn", DateTime::fromFields(2024, 10, 27, 2, 0), Utc(2024, 10, 27, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InstantOfLocal(c.local), c.instant);
    }
    // Both readings of the repeated hour come back from their instants.
    EXPECT_EQ(LocalDateTimeOf(Utc(2024, 10, 27, 0, 30)), DateTime::fromFields(2024, 10, 27, 1, 30));
    EXPECT_EQ(LocalDateTimeOf(Utc(2024, 10, 27, 1, 30)), DateTime::fromFields(2024, 10, 27, 1, 30));
    EXPECT_EQ(InstantOfLocal(DateTime::invalid()), std::nullopt);
}

TEST(Instant, NextOffsetChangeFindsTheFirstSecondOfTheNewOffset) {
    test::ScopedTimeZone london("Europe/London");
    EXPECT_EQ(NextOffsetChange(Utc(2024, 3, 1, 0, 0), Utc(2024, 4, 1, 0, 0)),
              Utc(2024, 3, 31, 1, 0));
    // The range is one second wide and its end is the change itself, so the end belongs to the
    // search.
    EXPECT_EQ(NextOffsetChange(Utc(2024, 10, 27, 0, 59, 59), Utc(2024, 10, 27, 1, 0)),
              Utc(2024, 10, 27, 1, 0));
    EXPECT_EQ(NextOffsetChange(Utc(2024, 4, 1, 0, 0), Utc(2024, 10, 27, 0, 59, 59)), std::nullopt);
}

// The offset at an instant asked again follows a change of zone.
TEST(Instant, TheOffsetFollowsTheZoneInForce) {
    const Instant summer = Utc(2024, 7, 1, 12, 0);
    {
        test::ScopedTimeZone london("Europe/London");
        EXPECT_EQ(UtcOffsetAt(summer), 3600);
        EXPECT_EQ(UtcOffsetAt(summer), 3600);
    }
    {
        test::ScopedTimeZone newYork("America/New_York");
        // The skip leaves the whole test, so the return to London below is not checked either.
        if (!newYork.active()) GTEST_SKIP() << "no such zone here";
        EXPECT_EQ(UtcOffsetAt(summer), -4 * 3600);
    }
    test::ScopedTimeZone london("Europe/London");
    EXPECT_EQ(UtcOffsetAt(summer), 3600);
}

// Two zones with the same names and offsets today differ in their past.
TEST(Instant, TheOffsetFollowsAZoneOfTheSameNames) {
    const Instant warTime = Utc(1945, 6, 1, 12, 0);
    {
        // Only zones with their history: Windows keeps none.
        test::ScopedTimeZone paris("Europe/Paris");
        // The probe has its own block so that Paris is no longer in force when Berlin is set.
        if (!paris.active()) GTEST_SKIP() << "no such zone here";
    }
    {
        test::ScopedTimeZone berlin("Europe/Berlin");
        // Berlin kept double summer time then: 12:00 UTC plus three hours is 15:00.
        EXPECT_EQ(UtcOffsetAt(warTime), 3 * 3600);
        EXPECT_EQ(LocalDateTimeOf(warTime), DateTime::fromFields(1945, 6, 1, 15, 0));
    }
    test::ScopedTimeZone paris("Europe/Paris");
    EXPECT_EQ(UtcOffsetAt(warTime), 2 * 3600);
    EXPECT_EQ(LocalDateTimeOf(warTime), DateTime::fromFields(1945, 6, 1, 14, 0));
}

TEST(ManualClock, MovesOnInTrueSecondsAcrossAChange) {
    test::ScopedTimeZone london("Europe/London");
    ManualClock clock(DateTime::fromFields(2024, 10, 27, 1, 50)); // the first 01:50
    // 01:50 summer time is 00:50 UTC; 1200 seconds later it is 01:10 UTC, past the change, so the
    // wall clock also reads 01:10.
    clock.advanceSeconds(20 * 60);
    EXPECT_EQ(clock.now(), DateTime::fromFields(2024, 10, 27, 1, 10));
    EXPECT_EQ(clock.instant(), Utc(2024, 10, 27, 1, 10));
}

} // namespace
} // namespace tollwick
