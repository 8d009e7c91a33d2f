/*
 * Checks how a rate schedule is read from the configuration store and written back. Most tests put
 * raw texts under one section, load a schedule through the fixture, and look at its values and at
 * the band grid, which holds a band number for each half hour of the week. Saving tests then read
 * the raw values again. A stored range packs start day, start slot, end day and end slot into one
 * byte each, with day 0 as Monday, slots of half an hour and the end slot included. The last test
 * covers the key colours, which live in a section of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "costing/key_colours.h"
#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "platform/clock.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

constexpr const char* kLine = "PhoneLine1";
constexpr const char* kType = "Local Call";
// The section that kLine and kType lead to, spelled out so that the tests can reach the raw
// values. It has to change with those two.
const std::string kSection = "PhoneLine1\\Costings\\Local Call";

class ScheduleStore : public ::testing::Test {
protected:
    // Loads a new object from whatever the store member holds at that moment. Loading and painting
    // are separate steps, so the grid is built here before a test looks at it.
    RateSchedule Loaded() {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, kLine, kType);
        schedule.BuildBandGrid();
        return schedule;
    }
    // Reads back the numbered ranges of a band as the save left them. A missing count gives an
    // empty list, and a missing range reads as 0 because "?" has no hex digits, so either shows up
    // in a comparison.
    std::vector<uint32_t> Stored(RateBand band, const char* countName) {
        std::vector<uint32_t> values;
        const int count = store->readInt(kSection, countName, -1);
        for (int i = 1; i <= count; ++i)
            values.push_back(ReadRangeStoreText(store->readString(
                kSection, std::string(BandName(band)) + " Range" + std::to_string(i), "?")));
        return values;
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // store.
    std::unique_ptr<ConfigStore> store = ConfigStore::inMemory();
};

TEST_F(ScheduleStore, EmptyStoreGivesTheDefaults) {
    const RateSchedule schedule = Loaded();
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Peak), 0.03f);
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::OffPeak), 0.02f);
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Weekend), 0.01f);
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Other), 0.0f);
    EXPECT_FLOAT_EQ(schedule.minCallCost(), 0.05f);
    EXPECT_EQ(schedule.GetLimitType(), kNoLimit);
    EXPECT_FALSE(schedule.HasLimit());
    EXPECT_EQ(schedule.hoursLimit(), 1);
    // -1 stands for no reset recorded, which goes with having no limit.
    EXPECT_EQ(schedule.GetLastResetValue(), -1);
    EXPECT_EQ(schedule.GetCostRateLimitFlags(), 0);
    EXPECT_EQ(schedule.totalHours().totalSecondsRounded(), 0);
    EXPECT_EQ(schedule.rangeLog(), DefaultTimetable());
    EXPECT_TRUE(schedule.usesDefaultTimetable());
    EXPECT_TRUE(schedule.hasUnsavedChanges()); // so that the editor's OK stores it
    EXPECT_EQ(schedule.bandGrid(), test::DefaultSchedule().bandGrid());
}

TEST_F(ScheduleStore, SavingTheDefaultTimetableStoresItsRuns) {
    RateSchedule schedule = Loaded();
    schedule.SaveSchedule(*store, kLine, kType);
    EXPECT_FALSE(schedule.hasUnsavedChanges());
    // 0x00100023 is Monday, slot 16 to slot 35, which is 08:00 to 18:00. The other four are the
    // same hours on Tuesday to Friday.
    EXPECT_EQ(Stored(RateBand::Peak, "NumPeakTimeRanges"),
              (std::vector<uint32_t>{0x00100023, 0x01100123, 0x02100223, 0x03100323, 0x04100423}));
    // A run may cross midnight: 0x0024010F goes from Monday 18:00 to Tuesday 08:00. It stops at
    // slot 15, just before the Peak run that starts at slot 16, so the stored runs do not overlap.
    EXPECT_EQ(Stored(RateBand::OffPeak, "NumOffPeakTimeRanges"),
              (std::vector<uint32_t>{0x0000000F, 0x0024010F, 0x0124020F, 0x0224030F, 0x0324040F,
                                     0x0424042F}));
    EXPECT_EQ(Stored(RateBand::Weekend, "NumWeekendTimeRanges"),
              (std::vector<uint32_t>{0x0500062F}));
    EXPECT_EQ(store->readInt(kSection, "NumOtherTimeRanges", -1), 0);
    EXPECT_EQ(store->readString(kSection, "Peak Rate Range1", ""), "00100023");
    EXPECT_EQ(store->readString(kSection, "MinCallCost", ""), "0.050000");
    EXPECT_EQ(store->readString(kSection, "Off Peak Rate", ""), "0.020000");
    // The fallback of -9 is not a value the save writes here, so a missing value cannot pass for a
    // stored 0 or -1.
    EXPECT_EQ(store->readInt(kSection, "LimitType", -9), 0);
    EXPECT_EQ(store->readInt(kSection, "LastResetValue", -9), -1);
    EXPECT_EQ(store->readInt(kSection, "ResetMode", -9), 0);
    // Unchanged limit values and the totals are not written.
    for (const char* name :
         {"CostLimit", "HoursLimit", "CostRateLimitFlags", "TotalCost", "TotalHours"})
        EXPECT_EQ(store->readString(kSection, name, "missing"), "missing") << name;

    // Loaded again, the stored ranges paint the same week and count as saved.
    const RateSchedule again = Loaded();
    EXPECT_FALSE(again.usesDefaultTimetable());
    EXPECT_FALSE(again.hasUnsavedChanges());
    EXPECT_EQ(again.bandGrid(), schedule.bandGrid());
}

// Mixes good, damaged and missing texts in one section. A value that is present but unreadable
// counts as 0, while a missing one takes its default: the Weekend rate "cheap" becomes 0, and the
// absent Off Peak rate stays at 0.02.
TEST_F(ScheduleStore, StoredValuesAndRangeTexts) {
    store->writeString(kSection, "Peak Rate", "0.1");
    store->writeString(kSection, "Weekend Rate", "cheap");
    store->writeString(kSection, "MinCallCost", "0.2 pounds");
    store->writeInt(kSection, "NumWeekendTimeRanges", 1);
    store->writeString(kSection, "Weekend Rate Range1", "0600062f");
    store->writeInt(kSection, "NumPeakTimeRanges", 4);
    store->writeString(kSection, "Peak Rate Range1", "00100023");
    store->writeString(kSection, "Peak Rate Range2", "");         // Monday 00:00 to 01:00
    store->writeString(kSection, "Peak Rate Range3", "rubbish");  // reads 0: Monday 00:00
    store->writeString(kSection, "Peak Rate Range4", "0A000A05"); // no such day: skipped
    store->writeString(kSection, "TotalHours", "1 2 5");
    store->writeString(kSection, "TotalCost", "3.25");

    const RateSchedule schedule = Loaded();
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Peak), 0.1f);
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::OffPeak), 0.02f);
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Weekend), 0.0f);
    EXPECT_FLOAT_EQ(schedule.minCallCost(), 0.2f);
    EXPECT_FLOAT_EQ(schedule.totalCost(), 3.25f);
    EXPECT_EQ(schedule.totalHours().totalSecondsRounded(), 86400 + 2 * 3600 + 5 * 60);
    EXPECT_FALSE(schedule.usesDefaultTimetable());
    ASSERT_EQ(schedule.rangeLog().size(), 5u);
    EXPECT_EQ(schedule.bandRanges(RateBand::Peak)[1].packed(), 1u);
    EXPECT_EQ(schedule.bandRanges(RateBand::Peak)[2].packed(), 0u);
    const auto& grid = schedule.bandGrid();
    EXPECT_EQ(grid[0][0], 0);
    EXPECT_EQ(grid[0][1], 0);
    // No range covers Monday 01:00, so the slot falls to band 3, Other. The empty text of range 2
    // painted slots 0 and 1 only.
    EXPECT_EQ(grid[0][2], 3);
    EXPECT_EQ(grid[0][16], 0);
    // Slot 35 is the half hour from 17:30, the last one of 00100023. Slot 36 is already a gap.
    EXPECT_EQ(grid[0][35], 0);
    EXPECT_EQ(grid[0][36], 3);
    EXPECT_EQ(grid[5][47], 3);
    // 0600062f covers Sunday alone, so Saturday's last slot above is Other and Sunday is band 2,
    // Weekend.
    EXPECT_EQ(grid[6][0], 2);
    EXPECT_EQ(grid[6][47], 2);
    EXPECT_TRUE(schedule.hasUnsavedChanges()); // the gaps
}

TEST_F(ScheduleStore, GapsAreOtherAndMarkTheScheduleChanged) {
    store->writeInt(kSection, "NumPeakTimeRanges", 1);
    // Everything but Sunday 23:30 to midnight is covered: the end slot is 0x2E, 46, and the day's
    // last slot is 47.
    store->writeString(kSection, "Peak Rate Range1", "0000062E");
    const RateSchedule schedule = Loaded();
    EXPECT_TRUE(schedule.hasUnsavedChanges());
    EXPECT_EQ(schedule.bandGrid()[6][47], static_cast<uint8_t>(RateBand::Other));
}

TEST_F(ScheduleStore, OverlappingStoredRangesLaterBandWins) {
    // Bands are read Peak to Other, so an Off-Peak range overlaps a Peak one.
    store->writeInt(kSection, "NumPeakTimeRanges", 1);
    store->writeString(kSection, "Peak Rate Range1", "0000062F");
    store->writeInt(kSection, "NumOffPeakTimeRanges", 1);
    // Monday slots 20 and 21, 10:00 to 11:00. The slots on either side keep the Peak band painted
    // before.
    store->writeString(kSection, "Off Peak Rate Range1", "00140015");
    const RateSchedule schedule = Loaded();
    EXPECT_EQ(schedule.bandGrid()[0][19], 0);
    EXPECT_EQ(schedule.bandGrid()[0][20], 1);
    EXPECT_EQ(schedule.bandGrid()[0][21], 1);
    EXPECT_EQ(schedule.bandGrid()[0][22], 0);
}

// The stored count is not taken at its word. Missing values still make ranges up to the 336 half
// hours of a week, while past that number only values that are present are read. So a count of
// 2000000000 gives 400 ranges with 400 values stored, and 336 with none.
TEST_F(ScheduleStore, ACountPastTheWeekReadsTheValuesThatAreThereAndNoMore) {
    struct Case {
        int32_t count;
        int values; // ranges 1 to this stored; the last one Monday 09:00-10:00
        size_t ranges;
    };
    for (const Case c : {Case{337, 337, 337}, Case{2000000000, 400, 400},
                         Case{2000000000, 0, static_cast<size_t>(kSlotsPerWeek)}}) {
        SCOPED_TRACE(std::to_string(c.count) + " with " + std::to_string(c.values) + " values");
        // A new store for each case, so that ranges of the case before are not found by this one.
        store = ConfigStore::inMemory();
        store->writeInt(kSection, "NumPeakTimeRanges", c.count);
        // The earlier ranges paint just Monday 00:00, so Peak at 09:30 below proves that the very
        // last value was read.
        for (int i = 1; i <= c.values; ++i)
            store->writeString(kSection, "Peak Rate Range" + std::to_string(i),
                               i == c.values ? "00120013" : "00000000");
        const RateSchedule schedule = Loaded();
        EXPECT_EQ(schedule.bandRanges(RateBand::Peak).size(), c.ranges);
        if (c.values > 0) {
            EXPECT_EQ(schedule.BandAt(test::At(0, 9, 30)), RateBand::Peak);
        }
    }
}

// Saving joins the three adjoining Other ranges into one run over the whole week and stores a
// count of 1. Ranges 2 and 3 are not deleted. The count keeps a later load from reading them.
TEST_F(ScheduleStore, ASaveLeavesHigherNumberedRangesUnread) {
    store->writeInt(kSection, "NumOtherTimeRanges", 3);
    store->writeString(kSection, "Other Rate Range1", "00000010");
    store->writeString(kSection, "Other Rate Range2", "00110020");
    store->writeString(kSection, "Other Rate Range3", "0021062F");
    RateSchedule schedule = Loaded();
    schedule.SaveSchedule(*store, kLine, kType);
    EXPECT_EQ(store->readInt(kSection, "NumOtherTimeRanges", 0), 1);
    EXPECT_EQ(store->readString(kSection, "Other Rate Range1", ""), "0000062F");
    EXPECT_EQ(store->readString(kSection, "Other Rate Range3", ""), "0021062F");
    EXPECT_EQ(Loaded().rangeLog().size(), 1u);
}

// A save stamps the schedule with the current month or week if it has a limit and with -1 if not.
// The expected values depend on the date, so the clock is fixed.
TEST_F(ScheduleStore, LimitSettingsAndResetValueOnSave) {
    ManualClock clock(DateTime::fromFields(2026, 3, 18, 12, 0)); // March, week 11
    ScopedClock scoped(clock);
    const struct {
        int limitType;
        int resetMode;
        int savedResetMode;
        int lastResetValue;
    } cases[] = {
        {kNoLimit, kResetWeekly, kResetWeekly, -1},
        {kCostLimit, kResetMonthly, kResetMonthly, 3},
        {kHoursLimit, kResetWeekly, kResetWeekly, 11},
        {kHoursLimit, 7, kResetWeekly, 11}, // any other mode is weekly
    };
    for (const auto& c : cases) {
        // The cases share one store, so each schedule starts from what the previous case saved.
        RateSchedule schedule = Loaded();
        schedule.setLimitType(c.limitType);
        schedule.setResetMode(c.resetMode);
        schedule.SaveSchedule(*store, kLine, kType);
        EXPECT_EQ(schedule.GetLastResetValue(), c.lastResetValue) << c.limitType;
        EXPECT_EQ(schedule.GetResetMode(), c.savedResetMode);
        EXPECT_EQ(store->readInt(kSection, "LastResetValue", -9), c.lastResetValue);
        EXPECT_EQ(store->readInt(kSection, "ResetMode", -9), c.savedResetMode);
        EXPECT_EQ(store->readInt(kSection, "LimitType", -9), c.limitType);
    }
}

// A limit value is written when it differs from what the object last loaded or saved, not from the
// built-in default. Otherwise going back from 5.00 to 0.00 would leave the old limit in the store.
TEST_F(ScheduleStore, ChangedLimitValuesAreWrittenAndChangingBackSticks) {
    RateSchedule schedule = Loaded();
    schedule.setCostLimit(5.0f);
    schedule.setHoursLimit(30);
    schedule.setCostRateLimitFlags(3);
    schedule.SaveSchedule(*store, kLine, kType);
    EXPECT_EQ(store->readString(kSection, "CostLimit", ""), "5.000000");
    EXPECT_EQ(store->readInt(kSection, "HoursLimit", 0), 30);
    EXPECT_EQ(store->readInt(kSection, "CostRateLimitFlags", 0), 3);

    schedule.setCostLimit(0.0f);
    schedule.SaveSchedule(*store, kLine, kType);
    EXPECT_EQ(store->readString(kSection, "CostLimit", ""), "0.000000");

    // Another schedule object saving an unchanged value leaves the store alone.
    store->writeString(kSection, "CostLimit", "7.000000");
    RateSchedule fresh = Loaded();
    fresh.SaveSchedule(*store, kLine, kType);
    EXPECT_EQ(store->readString(kSection, "CostLimit", ""), "7.000000");
}

// Opening a path that does not exist in read-only mode still gives a usable store, and the load
// finds no values in it.
TEST_F(ScheduleStore, ReadOnlyFileStoreGivesTheDefaults) {
    auto readOnly =
        ConfigStore::openFile("/nonexistent/dir/Tollwick.reg", ConfigStore::Mode::ReadOnly);
    RateSchedule schedule;
    schedule.LoadSchedule(*readOnly, kLine, kType);
    EXPECT_TRUE(schedule.usesDefaultTimetable());
}

TEST_F(ScheduleStore, SchedulesAreKeptPerLineAndCallType) {
    RateSchedule schedule = Loaded();
    schedule.setRate(RateBand::Peak, 0.5f);
    schedule.SaveSchedule(*store, "PhoneLine2", "Other Call 1");
    EXPECT_EQ(store->readString("PhoneLine2\\Costings\\Other Call 1", "Peak Rate", ""), "0.500000");
    EXPECT_FLOAT_EQ(Loaded().rate(RateBand::Peak), 0.03f);
    EXPECT_EQ(CostingsSection("PhoneLine2"), "PhoneLine2\\Costings");
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

TEST(KeyColours, DefaultsAndStoredColours) {
    auto store = ConfigStore::inMemory();
    EXPECT_EQ(LoadKeyColours(*store), kDefaultKeyColours);
    SaveKeyColours(*store, {0x00123456, 0x00FF0000, 0x0000FF00, 0x00FFFFFF});
    EXPECT_EQ(store->readInt("KeyColours", "Colour1", 0), 0x00123456);
    // A trailing backslash names the same section as the spelling without it.
    EXPECT_EQ(store->readInt("KeyColours\\", "Colour4", 0), 0x00FFFFFF);
    // Each colour falls back by itself: with Colour2 gone, its default 0x0000FFFF returns and the
    // other three stay as stored.
    store->deleteValue("KeyColours\\", "Colour2");
    EXPECT_EQ(LoadKeyColours(*store), (KeyColours{0x00123456, 0x0000FFFF, 0x0000FF00, 0x00FFFFFF}));
}

} // namespace
} // namespace tollwick
