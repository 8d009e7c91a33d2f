/*
 * Paints rate bands onto a week of 7 days by 48 half hours and reads them back. Ranges go in
 * through AddRange, BuildBandGrid turns them into cells, and BandAt or RebuildBandRanges then
 * works from those cells, so the grid has to be built after the last AddRange. Day 0 is Monday,
 * and a range is start day, start slot, end day, end slot, with both ends included. Expected grids
 * are written as text, one character per half hour, so a failure shows the whole week.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedule_fixtures.h"

namespace tollwick {
namespace {

using test::At;

// The grid as one character per cell, P, O, W or X, a line per day.
std::string Picture(const RateSchedule& schedule) {
    // The cell value is the index into the letters: 0 Peak, 1 Off-Peak, 2 Weekend, 3 Other. It has
    // to lie in 0 to 3, so call this on a built grid.
    std::string text;
    for (const auto& day : schedule.bandGrid()) {
        for (uint8_t cell : day) text += "POWX"[cell];
        text += '\n';
    }
    return text;
}

std::string Day(const std::string& cells) { return cells + "\n"; }

TEST(BuildBandGrid, DefaultTimetablePaintsTheDesignedWeek) {
    const RateSchedule schedule = test::DefaultSchedule();
    // 16 half hours reach 08:00, the next 20 reach 18:00 and the last 12 reach midnight.
    const std::string weekday =
        Day(std::string(16, 'O') + std::string(20, 'P') + std::string(12, 'O'));
    const std::string weekend = Day(std::string(48, 'W'));
    EXPECT_EQ(Picture(schedule),
              weekday + weekday + weekday + weekday + weekday + weekend + weekend);
}

TEST(BuildBandGrid, LaterRangesWinAndBadRangesPaintNothing) {
    RateSchedule schedule;
    // Covers the whole week first, so a cell wrongly painted by one of the bad ranges below would
    // show up against P.
    schedule.AddRange(RateBand::Peak, {0, 0, 6, 47});
    schedule.AddRange(RateBand::OffPeak, {0, 10, 0, 19});
    schedule.AddRange(RateBand::Weekend, {0, 15, 0, 24});      // overlaps the Off-Peak range
    schedule.AddRange(RateBand::Other, {0, 30, 0, 29});        // end before start
    schedule.AddRange(RateBand::Other, {7, 0, 7, 5});          // no such day
    schedule.AddRange(RateBand::Other, {1, 48, 1, 50});        // no such slot
    schedule.AddRange(RateBand::Other, {2, 0, 9, 0});          // ends on no such day
    schedule.AddRange(static_cast<RateBand>(7), {3, 0, 3, 5}); // no such band: ignored
    schedule.BuildBandGrid();
    // Eight ranges were added. Those with a bad day, slot or order are still logged although they
    // paint nothing; the one with an unknown band is not.
    EXPECT_EQ(schedule.rangeLog().size(), 7u);
    // The first range left no cell uncovered, so no filling was needed and the schedule does not
    // count as changed.
    EXPECT_FALSE(schedule.hasUnsavedChanges());
    // Off-Peak took slots 10 to 19, then Weekend took 15 to 24. That leaves 5 cells of O, 10 of W,
    // and P from slot 25 to 47.
    const std::string monday =
        std::string(10, 'P') + std::string(5, 'O') + std::string(10, 'W') + std::string(23, 'P');
    const std::string other(48, 'P');
    EXPECT_EQ(Picture(schedule), Day(monday) + Day(other) + Day(other) + Day(other) + Day(other) +
                                     Day(other) + Day(other));
}

TEST(BuildBandGrid, UncoveredCellsBecomeOtherAndMarkTheScheduleChanged) {
    RateSchedule schedule;
    // Ends one slot early, leaving just Sunday 23:30 to midnight uncovered.
    schedule.AddRange(RateBand::Peak, {0, 0, 6, 46});
    schedule.BuildBandGrid();
    EXPECT_EQ(schedule.bandGrid()[6][46], static_cast<uint8_t>(RateBand::Peak));
    EXPECT_EQ(schedule.bandGrid()[6][47], static_cast<uint8_t>(RateBand::Other));
    EXPECT_TRUE(schedule.hasUnsavedChanges());
}

TEST(BuildBandGrid, RangeRunsAcrossDays) {
    RateSchedule schedule;
    schedule.AddRange(RateBand::Peak, {0, 0, 6, 47});
    // One unbroken stretch from Wednesday 20:00 to Friday 02:00, not a daily window, so all of
    // Thursday belongs to it.
    schedule.AddRange(RateBand::Weekend, {2, 40, 4, 3});
    schedule.BuildBandGrid();
    const auto& grid = schedule.bandGrid();
    EXPECT_EQ(grid[2][39], 0);
    EXPECT_EQ(grid[2][40], 2);
    EXPECT_EQ(grid[3][0], 2);
    EXPECT_EQ(grid[3][47], 2);
    EXPECT_EQ(grid[4][3], 2);
    EXPECT_EQ(grid[4][4], 0);
}

// A half hour includes its first second and excludes the next one's: 00:29:59 is slot 0 and
// 00:30:00 is slot 1. Times in uncovered cells give Other, and so does an invalid time.
TEST(BandAt, DayAndHalfHourOfTheTime) {
    RateSchedule schedule;
    schedule.AddRange(RateBand::Peak, {6, 0, 6, 0});
    schedule.AddRange(RateBand::OffPeak, {6, 1, 6, 1});
    schedule.AddRange(RateBand::Weekend, {6, 47, 6, 47});
    schedule.AddRange(RateBand::Weekend, {0, 20, 0, 20});
    schedule.BuildBandGrid();
    const struct {
        DateTime when;
        RateBand band;
    } cases[] = {
        {At(6, 0, 0, 0), RateBand::Peak},     {At(6, 0, 29, 59), RateBand::Peak},
        {At(6, 0, 30, 0), RateBand::OffPeak}, {At(6, 23, 59, 59), RateBand::Weekend},
        {At(0, 10, 0, 0), RateBand::Weekend}, {At(0, 9, 59, 59), RateBand::Other},
        {At(7, 0, 0, 0), RateBand::Other},    {DateTime::invalid(), RateBand::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(schedule.BandAt(c.when), c.band) << IsoDateTimeText(c.when);
}

TEST(RebuildBandRanges, DefaultTimetableBecomesItsRuns) {
    RateSchedule schedule = test::DefaultSchedule();
    schedule.RebuildBandRanges();
    // A packed range holds one byte each for start day, start slot, end day and end slot, from the
    // top. 0x00100023 is Monday slot 16 to Monday slot 35, which is 08:00 to 18:00.
    auto packed = [&](RateBand band) {
        std::vector<uint32_t> values;
        for (const TimeRange& r : schedule.bandRanges(band)) values.push_back(r.packed());
        return values;
    };
    EXPECT_EQ(packed(RateBand::Peak),
              (std::vector<uint32_t>{0x00100023, 0x01100123, 0x02100223, 0x03100323, 0x04100423}));
    // Evenings join the next morning across midnight: 0x0024010F runs from Monday slot 36 to
    // Tuesday slot 15. Friday's stops at slot 47, because Saturday belongs to Weekend.
    EXPECT_EQ(packed(RateBand::OffPeak),
              (std::vector<uint32_t>{0x0000000F, 0x0024010F, 0x0124020F, 0x0224030F, 0x0324040F,
                                     0x0424042F}));
    EXPECT_EQ(packed(RateBand::Weekend), (std::vector<uint32_t>{0x0500062F}));
    EXPECT_TRUE(packed(RateBand::Other).empty());
}

TEST(RebuildBandRanges, SundayIntoMondayIsTwoRangesAndOneBandIsOne) {
    RateSchedule schedule;
    schedule.AddRange(RateBand::Weekend, {0, 0, 6, 47});
    // Overwrites all but the first two and last two slots of the week. These touch only if the
    // week wraps round, and the runs do not wrap.
    schedule.AddRange(RateBand::Peak, {0, 2, 6, 45});
    schedule.BuildBandGrid();
    schedule.RebuildBandRanges();
    ASSERT_EQ(schedule.bandRanges(RateBand::Weekend).size(), 2u);
    EXPECT_EQ(schedule.bandRanges(RateBand::Weekend)[0].packed(), 0x00000001u);
    EXPECT_EQ(schedule.bandRanges(RateBand::Weekend)[1].packed(), 0x062E062Fu);

    RateSchedule flat = test::FlatSchedule(RateBand::Other, 0.0f);
    flat.RebuildBandRanges();
    ASSERT_EQ(flat.bandRanges(RateBand::Other).size(), 1u);
    EXPECT_EQ(flat.bandRanges(RateBand::Other)[0].packed(), 0x0000062Fu);
}

} // namespace
} // namespace tollwick
