/*
 * Checks when a cost or hours limit will be reached if the calls now up go on. A table of cases
 * prices calls up to a fixed Monday 07:30 and hands their segments, the stored totals and the
 * period's end straight to ProjectLimit. Two short tests do the same for a tiny rate and for a
 * schedule without a limit. The last test goes through the store instead: ProjectRunningCalls
 * takes the line, the schedule, the stored total and the period from there, and its result is
 * followed into the texts made from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "costing/limit_projection.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

using test::At;

// The result is dereferenced without a check, so pass only local times that have an instant.
Instant I(DateTime local) { return *InstantOfLocal(local); }

// Masks of counted bands, one bit to a band as BandBit gives it. Time in a band outside the mask
// adds neither cost nor minutes to the limit.
constexpr int kAllBands = 0xF;
constexpr int kPeakOnly = BandBit(RateBand::Peak);
constexpr int kWeekendOnly = BandBit(RateBand::Weekend);

struct Limit {
    int type;
    int flags;
    float cost;
    // Counts under kHoursLimit alone. The cost cases carry a 1 here that must not matter: if it
    // did, the first case would stop after an hour of call, at 08:00, and not at 08:10.
    int hours;
};

// The default timetable (Off-Peak until 08:00, Peak to 18:00 on weekdays,
// Weekend from Saturday) at 0.03, 0.02 and 0.01 a minute, minimum 0.05.
RateSchedule Limited(Limit limit, int resetMode = kResetWeekly) {
    RateSchedule schedule = test::DefaultSchedule();
    schedule.setLimitType(limit.type);
    schedule.setCostRateLimitFlags(limit.flags);
    schedule.setCostLimit(limit.cost);
    schedule.setHoursLimit(limit.hours);
    // ProjectLimit is handed the period's end by its caller, so the mode matters to the test that
    // saves the schedule and lets ProjectRunningCalls work out the end.
    schedule.setResetMode(resetMode);
    return schedule;
}

std::vector<CallSegment> SoFar(const RateSchedule& schedule, DateTime start, DateTime now) {
    std::vector<CallSegment> segments;
    // The return value is dropped, since ProjectLimit takes the segments. With start equal to now,
    // as in the minimum cost case, the call has lasted no time yet.
    schedule.PriceCall(I(start), I(now), &segments);
    return segments;
}

TEST(LimitProjection, WalksTheTimetableAheadBandByBand) {
    const DateTime now = At(0, 7, 30); // Monday, Off-Peak until 08:00
    // Day 7 runs on to Monday 21 December at 00:00, where the weekly period holding now ends.
    const DateTime weekEnd = At(7, 0, 0);
    const struct {
        const char* name;
        Limit limit;
        // Added to what the running calls have cost so far. With 0.60 stored and 0.60 for the half
        // hour since 07:00, 0.30 of 1.50 is left: 15 minutes at 0.02, so 07:45.
        float storedCost;
        // Time already used, in counted bands. 30 stored minutes leave 30 of the hour, which start
        // to run at 08:00 when Peak alone counts; 40 stored and 30 of the call make 70, past the
        // hour already.
        int storedMinutes;
        std::vector<DateTime> starts; // calls up now
        // NotInPeriod example: the weekend holds 2880 minutes, worth 28.80 at 0.01, so one call
        // cannot come to 100.00 before the week ends.
        LimitProjection::Outcome outcome;
        DateTime when; // within a second
    } cases[] = {
        // 0.60 so far; 0.60 more to 08:00, then 0.30 at Peak's 0.03: 08:10,
        // where the present rate alone would say 08:15.
        {"cost limit across the 08:00 Peak boundary",
         {kCostLimit, kAllBands, 1.50f, 1},
         0.0f,
         0,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Reached,
         At(0, 8, 10)},
        {"stored total counts",
         {kCostLimit, kAllBands, 1.50f, 1},
         0.60f,
         0,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Reached,
         At(0, 7, 45)},
        // Only Peak counts: the half hour to 08:00 adds nothing.
        {"hours limit in counted bands",
         {kHoursLimit, kPeakOnly, 0.0f, 1},
         0.0f,
         30,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Reached,
         At(0, 8, 30)},
        // Only Weekend counts: nothing until Saturday, then 0.01 a minute.
        {"uncounted bands are skipped",
         {kCostLimit, kWeekendOnly, 0.10f, 1},
         0.0f,
         0,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Reached,
         At(5, 0, 10)},
        {"not within the period",
         {kCostLimit, kWeekendOnly, 100.0f, 1},
         0.0f,
         0,
         {At(0, 7, 0)},
         LimitProjection::Outcome::NotInPeriod,
         weekEnd},
        {"already passed",
         {kCostLimit, kAllBands, 1.00f, 1},
         2.00f,
         0,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Passed,
         now},
        {"hours already passed",
         {kHoursLimit, kAllBands, 0.0f, 1},
         0.0f,
         40,
         {At(0, 7, 0)},
         LimitProjection::Outcome::Passed,
         now},
        // 1.20 so far; 0.30 more at twice 0.02 a minute. Hours: 50 minutes so far,
        // 70 more at two a minute.
        {"two calls count together",
         {kCostLimit, kAllBands, 1.50f, 1},
         0.0f,
         0,
         {At(0, 7, 0), At(0, 7, 0)},
         LimitProjection::Outcome::Reached,
         At(0, 7, 37, 30)},
        {"two calls under an hours limit",
         {kHoursLimit, kAllBands, 0.0f, 2},
         0.0f,
         0,
         {At(0, 7, 0), At(0, 7, 10)},
         LimitProjection::Outcome::Reached,
         At(0, 8, 5)},
        // A call counts the minimum 0.05 until its own cost passes it at 07:32:30;
        // 0.06 is passed after 3 minutes of Off-Peak.
        {"the minimum call cost counts first",
         {kCostLimit, kAllBands, 0.06f, 1},
         0.0f,
         0,
         {now},
         LimitProjection::Outcome::Reached,
         At(0, 7, 33)},
        {"no calls up",
         {kCostLimit, kAllBands, 1.0f, 1},
         0.0f,
         0,
         {},
         LimitProjection::Outcome::NotInPeriod,
         weekEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RateSchedule schedule = Limited(c.limit);
        std::vector<std::vector<CallSegment>> calls;
        for (DateTime start : c.starts) calls.push_back(SoFar(schedule, start, now));
        const LimitProjection p =
            ProjectLimit(schedule, c.storedCost, TimeSpan::fromParts(0, 0, c.storedMinutes, 0),
                         calls, I(now), I(weekEnd));
        EXPECT_EQ(p.outcome, c.outcome);
        // The other outcomes have no moment of passing to compare; the weekEnd in their rows is
        // not checked.
        if (c.outcome == LimitProjection::Outcome::Reached ||
            c.outcome == LimitProjection::Outcome::Passed) {
            // Rates such as 0.03f are not exact in binary, so the division of the money left by
            // the rate may land a second off.
            EXPECT_NEAR(static_cast<double>(p.when.seconds), static_cast<double>(I(c.when).seconds),
                        1.0);
        }
    }
}

// A rate so small that the limit lies further off than any whole number of
// seconds: not reached, and no overflow on the way.
TEST(LimitProjection, ATinyRateNeverReachesTheLimit) {
    // 100.00 at this rate takes 1e32 minutes, far beyond a 64-bit count of seconds. The minimum of
    // 0 keeps a minimum charge out of the sum.
    RateSchedule schedule = test::FlatSchedule(RateBand::Peak, 1.0e-30f, 0.0f);
    schedule.setLimitType(kCostLimit);
    schedule.setCostRateLimitFlags(kAllBands);
    schedule.setCostLimit(100.0f);
    // One call that has no segments yet. An empty outer list would mean no calls up, which gives
    // NotInPeriod at any rate and would leave the tiny rate untested.
    const auto calls = std::vector<std::vector<CallSegment>>{{}};
    const auto p = ProjectLimit(schedule, 0.0f, {}, calls, I(At(0, 7, 0)), I(At(7, 0, 0)));
    EXPECT_EQ(p.outcome, LimitProjection::Outcome::NotInPeriod);
}

TEST(LimitProjection, NoLimitProjectsNothing) {
    const RateSchedule schedule = test::DefaultSchedule();
    const auto p = ProjectLimit(schedule, 0.0f, {}, {{}}, I(At(0, 7, 0)), I(At(7, 0, 0)));
    EXPECT_EQ(p.outcome, LimitProjection::Outcome::NoLimit);
    // Without a limit the text is empty, so there is nothing to display.
    EXPECT_EQ(ProjectionText(p, {At(0, 7, 0), I(At(0, 7, 0))}), "");
}

TEST(LimitProjection, CountsOnlyTheCallsOfItsCallTypeAgainstTheStoredTotal) {
    auto store = ConfigStore::inMemory();
    RateSchedule schedule = Limited({kCostLimit, kAllBands, 1.50f, 1}, kResetMonthly);
    schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    store->writeString("PhoneLine1\\Costings\\Local Call", "TotalCost", "0.60");
    // ProjectRunningCalls is not told the line; it goes by this value, so it must name the line
    // the schedule was saved under.
    store->writeString("", "CurrentPhoneLine", "PhoneLine1");
    SetPhoneEntryCallType(*store, "Home", "Local Call");
    SetPhoneEntryCallType(*store, "Work", "National Call");

    const Moment now{At(0, 7, 30), I(At(0, 7, 30))};
    const std::vector<RunningCall> calls = {{"Home", At(0, 7, 0), I(At(0, 7, 0))},
                                            {"Work", At(0, 7, 0), I(At(0, 7, 0))}};
    LoadingScheduleSource schedules;
    const LimitProjection p = ProjectRunningCalls(*store, "Local Call", calls, now, schedules);
    // 0.60 stored and 0.60 for Home leave 0.30, hence 07:45. Were Work counted as well, the sum
    // would be 1.80 and the outcome Passed.
    ASSERT_EQ(p.outcome, LimitProjection::Outcome::Reached);
    EXPECT_NEAR(static_cast<double>(p.when.seconds), static_cast<double>(I(At(0, 7, 45)).seconds),
                1.0);
    EXPECT_EQ(p.periodEnd, DateTime::fromFields(2027, 1, 1));
    const std::string text = ProjectionText(p, now);
    // The same second of rounding shows in the time left, so both texts are right.
    EXPECT_TRUE(text == "Limit reached at 07:45 (in 0:15:00)" ||
                text == "Limit reached at 07:45 (in 0:15:01)")
        << text;
    EXPECT_EQ(ProjectionTipText(p, now), "limit at 07:45");

    // From now to 1 January the one call can add about 536 at the default rates, so 900 stays out
    // of reach. The same schedule source must notice the new limit.
    store->writeString("PhoneLine1\\Costings\\Local Call", "CostLimit", "900.00");
    EXPECT_EQ(ProjectionText(ProjectRunningCalls(*store, "Local Call", calls, now, schedules), now),
              "Limit not reached this month");
    // A start day for the bill turns the line's monthly period into a billing period, and the
    // wording follows.
    store->writeInt("PhoneLine1", "BillStartDay", 15);
    EXPECT_EQ(ProjectionText(ProjectRunningCalls(*store, "Local Call", calls, now, schedules), now),
              "Limit not reached this bill");

    store->writeInt("PhoneLine1\\Costings\\Local Call", "LimitType", kNoLimit);
    const LimitProjection none = ProjectRunningCalls(*store, "Local Call", calls, now, schedules);
    // The line's and type's details are filled in even when there is nothing to project.
    EXPECT_EQ(none.outcome, LimitProjection::Outcome::NoLimit);
    EXPECT_EQ(none.billStartDay, 15);
    EXPECT_EQ(none.callTypeKey, "Local Call");
    EXPECT_EQ(ProjectionText(none, now), "");
}

} // namespace
} // namespace tollwick
