/*
 * Pins down how a call is split into segments and priced. Tables pair a start and end with the
 * expected cost and segments, and one shared template prices each case and compares the result,
 * whether the times are local readings or exact instants. Most tests use a timetable with peak,
 * off-peak and weekend rates, while flat schedules isolate the arithmetic from the band changes.
 * The later tests cover the minimum cost, appending, invalid dates and clock changes. Rates are
 * per minute and lengths are in seconds, so expected costs are seconds / 60 * rate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "costing/pricing.h"
#include "schedule_fixtures.h"
#include "support/time_zone.h"

namespace tollwick {
namespace {

using test::At;

// One run of time in a single band. The cost is the run's own, before any minimum call cost: two
// weekend minutes give 0.02 here even though the call costs 0.05.
struct ExpectedSegment {
    long long seconds;
    RateBand band;
    float cost;
};

// A call from start to end (local DateTimes or exact Instants) and its price.
template <typename Time>
struct PricingCase {
    const char* name;
    Time start;
    Time end;
    // The price of the call as a whole, with the schedule's minimum already applied, so it can be
    // more than the sum of the segments.
    float cost;
    std::vector<ExpectedSegment> segments;
};

// Prices the case once with a list and compares the total, then the segments in time order, then
// prices it again without a list.
template <typename Time>
void ExpectPriced(const RateSchedule& schedule, const PricingCase<Time>& c) {
    SCOPED_TRACE(c.name);
    std::vector<CallSegment> segments;
    // The tolerance grows with the cost, because float error does: about 2e-6 near zero, about
    // 7.5e-5 for a cost of 36.6.
    EXPECT_NEAR(schedule.PriceCall(c.start, c.end, &segments), c.cost, 2e-6 * (1 + c.cost));
    // This has to be an ASSERT, since the loop indexes both lists with one counter. A mismatch
    // leaves this function, and the caller's loop goes on to its next case.
    ASSERT_EQ(segments.size(), c.segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].duration.totalSecondsRounded(), c.segments[i].seconds);
        EXPECT_EQ(segments[i].band, static_cast<uint8_t>(c.segments[i].band));
        EXPECT_NEAR(segments[i].cost, c.segments[i].cost, 2e-6 * (1 + c.segments[i].cost));
    }
    // Without a list the cost is the same.
    EXPECT_EQ(schedule.PriceCall(c.start, c.end), schedule.PriceCall(c.start, c.end, &segments));
}

// In the first case 07:50:20 to 08:00 is 580 s at 0.02 a minute, 0.19333, and 08:00 to 08:10:05 is
// 605 s at 0.03, 0.3025, which add up to 0.49583.
TEST(PriceCall, DefaultTimetableCases) {
    const RateSchedule schedule = test::DefaultSchedule();
    // A call of no length costs the 0.05 minimum either way, but its segments differ: starting on
    // a half-hour boundary it has none, starting inside a half hour it has one of 0 seconds. An
    // end before the start gives no segment at all.
    const std::vector<PricingCase<DateTime>> cases = {
        {"Monday morning across the peak start",
         At(0, 7, 50, 20),
         At(0, 8, 10, 5),
         0.4958333f,
         {{580, RateBand::OffPeak, 0.1933333f}, {605, RateBand::Peak, 0.3025f}}},
        {"below the minimum at the weekend",
         At(5, 14, 0),
         At(5, 14, 2),
         0.05f,
         {{120, RateBand::Weekend, 0.02f}}},
        {"both ends on half-hour boundaries",
         At(0, 8, 0),
         At(0, 10, 0),
         3.6f,
         {{7200, RateBand::Peak, 3.6f}}},
        {"no time from a boundary", At(0, 8, 0), At(0, 8, 0), 0.05f, {}},
        {"no time inside a half hour",
         At(0, 8, 10),
         At(0, 8, 10),
         0.05f,
         {{0, RateBand::Peak, 0.0f}}},
        {"end before start", At(0, 9, 0), At(0, 8, 0), 0.05f, {}},
        {"end before start by seconds inside one half hour",
         At(0, 9, 10, 30),
         At(0, 9, 10, 0),
         0.05f,
         {}},
        {"band change exactly at the end",
         At(0, 7, 45),
         At(0, 8, 0),
         0.3f,
         {{900, RateBand::OffPeak, 0.3f}}},
        {"Sunday night into Monday",
         At(6, 23, 45),
         At(7, 0, 15),
         0.45f,
         {{900, RateBand::Weekend, 0.15f}, {900, RateBand::OffPeak, 0.3f}}},
        {"over a day",
         At(0, 12, 0),
         At(1, 13, 0),
         36.6f,
         {{6 * 3600, RateBand::Peak, 10.8f},
          {14 * 3600, RateBand::OffPeak, 16.8f},
          {5 * 3600, RateBand::Peak, 9.0f}}},
    };
    for (const PricingCase<DateTime>& c : cases) ExpectPriced(schedule, c);
}

TEST(PriceCall, WholeWeekFollowsTheBandsDayAfterDay) {
    const RateSchedule schedule = test::DefaultSchedule();
    std::vector<CallSegment> segments;
    // The end is the following Monday at 00:00. It is exclusive, so no thirteenth segment appears
    // for the new week.
    const float cost = schedule.PriceCall(At(0, 0, 0), At(7, 0, 0), &segments);
    // Peak 50 h at 0.03, Off-Peak 70 h at 0.02, Weekend 48 h at 0.01.
    EXPECT_NEAR(cost, 90.0 + 84.0 + 28.8, 1e-3);
    // Off-peak runs pass through midnight on weekdays, so Monday 18:00 to Tuesday 08:00 is one
    // segment. That leaves six off-peak runs, five peak runs and one for the two weekend days.
    const std::vector<RateBand> bands = {RateBand::OffPeak, RateBand::Peak,    RateBand::OffPeak,
                                         RateBand::Peak,    RateBand::OffPeak, RateBand::Peak,
                                         RateBand::OffPeak, RateBand::Peak,    RateBand::OffPeak,
                                         RateBand::Peak,    RateBand::OffPeak, RateBand::Weekend};
    ASSERT_EQ(segments.size(), bands.size());
    long long seconds = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(segments[i].band, static_cast<uint8_t>(bands[i])) << i;
        seconds += segments[i].duration.totalSecondsRounded();
    }
    // Together with the band order, the full 604800 seconds show that no time is lost or counted
    // twice where runs meet.
    EXPECT_EQ(seconds, 7 * 86400);
}

TEST(PriceCall, OneBandAllWeek) {
    // A run never continues past Sunday 23:59:59, even into the same band.
    const RateSchedule flat = test::FlatSchedule(RateBand::Other, 0.6f);
    // At 0.6 a minute a second costs 0.01. The Sunday night call is 30 minutes for 18.0, split at
    // midnight into two segments of 9.0. The long run is six days plus 23 h 40 min, which is where
    // the 1420 minutes come from.
    const std::vector<PricingCase<DateTime>> cases = {
        {"Sunday into Monday, same band",
         At(6, 23, 45),
         At(7, 0, 15),
         18.0f,
         {{900, RateBand::Other, 9.0f}, {900, RateBand::Other, 9.0f}}},
        {"seconds count", At(2, 10, 0, 0), At(2, 10, 0, 59), 0.59f, {{59, RateBand::Other, 0.59f}}},
        {"a long run in one segment",
         At(0, 0, 10),
         At(6, 23, 50),
         6 * 1440 * 0.6f + 1420 * 0.6f,
         {{6 * 86400 + 1420 * 60, RateBand::Other, 6 * 1440 * 0.6f + 1420 * 0.6f}}},
    };
    for (const PricingCase<DateTime>& c : cases) ExpectPriced(flat, c);
}

TEST(PriceCall, NoTimeInsideAHalfHourCostsExactlyNothing) {
    // The trims take the whole half hour back; whatever the rate and the
    // second the call starts on, nothing of it may be left as a cost.
    for (const float rate : {0.03f, 0.02f, 0.013f, 1.99f}) {
        // The last argument is the minimum call cost. It must be zero here, or the minimum would
        // hide a leftover fraction.
        const RateSchedule schedule = test::FlatSchedule(RateBand::Peak, rate, 0.0f);
        // Second 0 is left out because a call on the boundary has no segment, and the size check
        // below expects one. The last value, 1799, is 10:29:59.
        for (int second = 1; second < 1800; ++second) {
            const DateTime when = At(2, 10, second / 60, second % 60);
            std::vector<CallSegment> segments;
            // The comparison is exact on purpose: a tolerance would accept the tiny rounding
            // remainder this test looks for.
            ASSERT_EQ(schedule.PriceCall(when, when, &segments), 0.0f) << rate << " " << second;
            ASSERT_EQ(segments.size(), 1u);
            ASSERT_EQ(segments[0].duration.totalSecondsRounded(), 0);
            ASSERT_EQ(segments[0].cost, 0.0f) << rate << " " << second;
        }
    }
}

TEST(PriceCall, MinimumAppliesToTheResultNotTheSegments) {
    const RateSchedule schedule = test::FlatSchedule(RateBand::Peak, 0.01f, 0.5f);
    std::vector<CallSegment> segments;
    // Forty minutes at 0.01 come to 0.4, which the 0.5 minimum raises in the returned price, while
    // the segment keeps 0.4.
    EXPECT_FLOAT_EQ(schedule.PriceCall(At(3, 10, 5), At(3, 10, 45), &segments), 0.5f);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].cost, 0.4f, 1e-6);
}

TEST(PriceCall, AppendsToTheCallersList) {
    const RateSchedule schedule = test::DefaultSchedule();
    // The list starts with one default segment. PriceCall must leave it in place, so the two new
    // ones land at indexes 1 and 2.
    std::vector<CallSegment> segments(1);
    schedule.PriceCall(At(0, 7, 50, 20), At(0, 8, 10, 5), &segments);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].duration.totalSecondsRounded(), 580);
    EXPECT_EQ(segments[2].duration.totalSecondsRounded(), 605);
}

TEST(PriceCall, InvalidDatesCostTheMinimum) {
    const RateSchedule schedule = test::DefaultSchedule();
    std::vector<CallSegment> segments;
    EXPECT_FLOAT_EQ(schedule.PriceCall(DateTime::invalid(), At(0, 8, 0), &segments), 0.05f);
    EXPECT_FLOAT_EQ(schedule.PriceCall(At(0, 8, 0), DateTime::null(), &segments), 0.05f);
    EXPECT_TRUE(segments.empty());
}

// Europe/London in 2024: on Sunday 31 March 01:00 GMT becomes 02:00 BST, on
// Sunday 27 October 02:00 BST becomes 01:00 GMT.
TEST(PriceCall, ClockChangesChargeTheSecondsThatPassed) {
    // The zone has to stay in force for the whole test, because bands are looked up by London
    // local time and the fromFields readings below are converted with it.
    test::ScopedTimeZone london("Europe/London");
    using test::Utc;
    // Sunday: 00:00-01:00 Peak, 01:00-02:00 Off-Peak, 02:00-03:00 Weekend.
    RateSchedule banded;
    // Ranges are start day, start slot, end day, end slot, with the end slot included. The first
    // covers the whole week and the later ones replace it on Sunday morning, so the order of these
    // calls matters. BuildBandGrid comes after them to turn the ranges into the grid.
    banded.AddRange(RateBand::Other, {0, 0, 6, 47});
    banded.AddRange(RateBand::Peak, {6, 0, 6, 1});
    banded.AddRange(RateBand::OffPeak, {6, 2, 6, 3});
    banded.AddRange(RateBand::Weekend, {6, 4, 6, 5});
    banded.BuildBandGrid();
    banded.setMinCallCost(0.0f);
    const RateSchedule flat = test::FlatSchedule(RateBand::Other, 0.01f, 0.0f);

    struct Case {
        // A reference, so both schedules have to outlive the table.
        const RateSchedule& schedule;
        PricingCase<Instant> call;
    };
    // In the banded autumn case three hours pass: 30 minutes of peak for 0.9, the local hour from
    // 01:00 twice for 120 * 0.02 = 2.4, then 30 minutes of weekend for 0.3. In spring that local
    // hour does not exist, so no off-peak segment appears between the other two.
    const Case cases[] = {
        {flat,
         {"autumn, 00:30 BST to 01:30 GMT: two hours",
          Utc(2024, 10, 26, 23, 30),
          Utc(2024, 10, 27, 1, 30),
          1.2f,
          {{7200, RateBand::Other, 1.2f}}}},
        {flat,
         {"autumn, 01:50 BST to 01:10 GMT: twenty minutes",
          Utc(2024, 10, 27, 0, 50),
          Utc(2024, 10, 27, 1, 10),
          0.2f,
          {{1200, RateBand::Other, 0.2f}}}},
        {flat,
         {"spring, 00:30 GMT to 02:30 BST: one hour",
          Utc(2024, 3, 31, 0, 30),
          Utc(2024, 3, 31, 1, 30),
          0.6f,
          {{3600, RateBand::Other, 0.6f}}}},
        {banded,
         {"autumn: the repeated hour is charged twice at its band",
          Utc(2024, 10, 26, 23, 30),
          Utc(2024, 10, 27, 2, 30),
          3.6f,
          {{1800, RateBand::Peak, 0.9f},
           {7200, RateBand::OffPeak, 2.4f},
           {1800, RateBand::Weekend, 0.3f}}}},
        {banded,
         {"spring: the skipped hour is not charged",
          Utc(2024, 3, 31, 0, 30),
          Utc(2024, 3, 31, 1, 30),
          1.2f,
          {{1800, RateBand::Peak, 0.9f}, {1800, RateBand::Weekend, 0.3f}}}},
        {banded,
         {"autumn, seconds either side of the change",
          Utc(2024, 10, 27, 0, 59, 50),
          Utc(2024, 10, 27, 1, 0, 10),
          20 * 0.02f / 60,
          {{20, RateBand::OffPeak, 20 * 0.02f / 60}}}},
    };
    for (const Case& c : cases) ExpectPriced(c.schedule, c.call);
    // Local readings: the spring gap is an hour that did not pass, and a
    // repeated time is the first of the two.
    EXPECT_NEAR(flat.PriceCall(DateTime::fromFields(2024, 3, 31, 0, 30),
                               DateTime::fromFields(2024, 3, 31, 2, 30)),
                0.6f, 1e-6);
    // Taking the first 01:30 gives one hour and 0.6; the second would give two hours and 1.2.
    EXPECT_NEAR(flat.PriceCall(DateTime::fromFields(2024, 10, 27, 0, 30),
                               DateTime::fromFields(2024, 10, 27, 1, 30)),
                0.6f, 1e-6);
}

TEST(CostOfLength, MinutesAndSecondsAtTheRate) {
    EXPECT_FLOAT_EQ(CostOfLength(0, 0.03f), 0.0f);
    EXPECT_FLOAT_EQ(CostOfLength(30 * 60, 0.02f), 0.6f);
    // 20 min 20 s is 20.3333 minutes, and times 0.02 that is 0.4066667.
    EXPECT_NEAR(CostOfLength(20 * 60 + 20, 0.02f), 0.4066667f, 1e-7);
    // A run longer than a day counts every hour of it.
    EXPECT_FLOAT_EQ(CostOfLength(48 * 3600, 0.01f), 28.8f);
}

} // namespace
} // namespace tollwick
