/*
 * Follows the running cost and hours totals that limits are checked against, kept in the store for
 * each phone line and call type. A schedule is saved and loaded, a call is priced into segments by
 * band, and the segments are added to a total, either as an estimate or written back. The later
 * tests cover restarting those totals: a ManualClock sets the date, and CheckLimitPeriods compares
 * the current month or week with the stored LastResetValue. Totals are checked as stored text, so
 * the number of decimals matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "costing/cost_limits.h"
#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

using test::At;

constexpr const char* kLine = "PhoneLine1";
constexpr const char* kType = "Local Call";
// The store section written out in full, so the reads below fail if the totals are saved under
// another path.
const std::string kSection = "PhoneLine1\\Costings\\Local Call";

// GoogleTest builds a new fixture for each test, so each one starts with an empty in-memory store
// and totals from one test cannot reach the next.
class LimitTotals : public ::testing::Test {
protected:
    // A saved schedule with the given limit and counted bands, loaded afresh.
    RateSchedule Limited(int limitType, int flags) {
        // Nothing has been saved at first, so loading gives the default timetable and rates; only
        // the limit type and counted bands are then changed.
        RateSchedule schedule;
        schedule.LoadSchedule(*store, kLine, kType);
        schedule.BuildBandGrid();
        schedule.setLimitType(limitType);
        schedule.setCostRateLimitFlags(flags);
        schedule.SaveSchedule(*store, kLine, kType);
        // A second object is loaded, so the tests run on what the store kept rather than on values
        // left in memory. Its grid has to be built before PriceCall can find the bands.
        RateSchedule loaded;
        loaded.LoadSchedule(*store, kLine, kType);
        loaded.BuildBandGrid();
        return loaded;
    }
    std::vector<CallSegment> Priced(const RateSchedule& schedule, DateTime start, DateTime end) {
        std::vector<CallSegment> segments;
        // The tests need the split by band, because the totals count some bands and leave out
        // others.
        schedule.PriceCall(start, end, &segments);
        return segments;
    }

    std::unique_ptr<ConfigStore> store = ConfigStore::inMemory();
    // Weekend and Other are left out of this mask, so weekend calls show what happens to time that
    // is not counted.
    static constexpr int kPeakAndOffPeak = BandBit(RateBand::Peak) | BandBit(RateBand::OffPeak);
};

// Whether the minimum applies depends on the price of the whole call, not on its counted part.
// Twenty weekend minutes add nothing, yet two weekend minutes add the minimum of 0.05. Friday
// 17:00 to Saturday 01:00 adds one peak hour, 1.80, and six off-peak hours, 7.20; the Saturday
// hour is left out.
TEST_F(LimitTotals, CostTotalCountsOnlyCountedBandsButAlwaysTheMinimum) {
    const RateSchedule schedule = Limited(kCostLimit, kPeakAndOffPeak);
    const struct {
        const char* name;
        DateTime start;
        DateTime end;
        float added;
    } cases[] = {
        {"weekend call above the minimum adds nothing", At(5, 10, 0), At(5, 20, 0), 0.0f},
        {"weekend call below the minimum adds the minimum", At(5, 10, 0), At(5, 10, 2), 0.05f},
        {"peak and weekend: only the peak part", At(4, 17, 0), At(5, 1, 0), 1.8f + 7.2f},
        {"just started: already the minimum", At(0, 9, 0, 0), At(0, 9, 0, 1), 0.05f},
    };
    // Carried from case to case, so the total goes 0.00, 0.05, 9.05, 9.10. The schedule is const,
    // so the growing total has to come from the store.
    float expected = 0.0f;
    // Nothing is stored before the first write, so the first estimate must still find the fallback
    // text.
    std::string storedText = "missing";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments = Priced(schedule, c.start, c.end);
        // The last argument decides whether the new total is written. With false it is only
        // returned, and the stored text must stay as it was.
        const float estimate = schedule.AddCallToCostTotal(segments, *store, kLine, kType, false);
        EXPECT_NEAR(estimate, expected + c.added, 1e-5);
        EXPECT_EQ(store->readString(kSection, "TotalCost", "missing"), storedText);
        // Takes over the returned total instead of adding c.added itself, so rounding differences
        // do not build up over the cases.
        expected = schedule.AddCallToCostTotal(segments, *store, kLine, kType, true);
        storedText = AmountStoreText(expected);
        EXPECT_EQ(store->readString(kSection, "TotalCost", ""), storedText);
    }
}

TEST_F(LimitTotals, AnAbsurdStoredRateNeitherPricesNorLosesTheTotal) {
    RateSchedule schedule = Limited(kCostLimit, kPeakAndOffPeak);
    store->writeString(kSection, "Peak Rate", "20000000000000000000000000000000000000.000000");
    store->writeString(kSection, "TotalCost", "5.000000");
    // Capturing has to start before the load, because the rejected rate is reported while the
    // schedule is being set up.
    testing::internal::CaptureStderr();
    schedule.LoadSchedule(*store, kLine, kType);
    schedule.BuildBandGrid();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("PhoneLine1\\Costings\\Local Call: \"Peak Rate\" "
                            "20000000000000000000000000000000000000.000000 is out of range"),
              std::string::npos)
        << reported;
    EXPECT_FLOAT_EQ(schedule.rate(RateBand::Peak), 0.03f); // the default

    // Monday 09:00 to 10:00 at peak: 1.80, added to the stored total.
    const std::vector<CallSegment> segments = Priced(schedule, At(0, 9, 0), At(0, 10, 0));
    EXPECT_FLOAT_EQ(schedule.AddCallToCostTotal(segments, *store, kLine, kType, true), 6.8f);
    EXPECT_EQ(store->readString(kSection, "TotalCost", ""), "6.800000");

    // A total beyond the largest amount stays the largest amount.
    store->writeString(kSection, "TotalCost", "300000000000000000000000000000000000000");
    const float largest = std::numeric_limits<float>::max();
    // A float can hold 3e38, but adding the stored total goes past its limit of about 3.4e38. The
    // sum is held at the largest float instead of becoming infinite, and its stored text reads
    // back as exactly that value.
    const std::vector<CallSegment> huge = {{TimeSpan::fromSeconds(60), 3e38f, 0}};
    EXPECT_EQ(schedule.AddCallToCostTotal(huge, *store, kLine, kType, true), largest);
    EXPECT_EQ(ReadAmountStoreText(store->readString(kSection, "TotalCost", "")), largest);
}

TEST_F(LimitTotals, WithNoCountedBandsOnlyTheMinimumGrows) {
    const RateSchedule schedule = Limited(kCostLimit, 0);
    // Two peak hours cost far more than the minimum, and with no band counted they add nothing.
    auto segments = Priced(schedule, At(0, 9, 0), At(0, 11, 0));
    EXPECT_FLOAT_EQ(schedule.AddCallToCostTotal(segments, *store, kLine, kType, true), 0.0f);
    // One peak minute costs 0.03, which is below the minimum, so 0.05 is added even though no band
    // is counted.
    segments = Priced(schedule, At(0, 9, 0), At(0, 9, 1));
    EXPECT_FLOAT_EQ(schedule.AddCallToCostTotal(segments, *store, kLine, kType, true), 0.05f);
    // The same short call adds no time, as hours have no minimum.
    EXPECT_EQ(
        schedule.AddCallToHoursTotal(segments, *store, kLine, kType, true).totalSecondsRounded(),
        0);
}

TEST_F(LimitTotals, HoursTotalCountsOnlyCountedBandTime) {
    const RateSchedule schedule = Limited(kHoursLimit, kPeakAndOffPeak);
    // Friday 17:00 to Saturday 02:05: 7 h counted, 2 h 5 min of weekend not.
    auto segments = Priced(schedule, At(4, 17, 0), At(5, 2, 5));
    TimeSpan total = schedule.AddCallToHoursTotal(segments, *store, kLine, kType, false);
    EXPECT_EQ(total.totalSecondsRounded(), 7 * 3600);
    EXPECT_EQ(store->readString(kSection, "TotalHours", "missing"), "missing");
    // The text is days, hours, minutes and seconds: 1 day 1 h 5 min plus the 7 counted hours gives
    // "1 8 5 0".
    store->writeString(kSection, "TotalHours", "1 1 5 0");
    total = schedule.AddCallToHoursTotal(segments, *store, kLine, kType, true);
    EXPECT_EQ(store->readString(kSection, "TotalHours", ""), "1 8 5 0");
    // A short weekend call adds nothing: no minimum for hours.
    segments = Priced(schedule, At(6, 12, 0), At(6, 12, 1));
    EXPECT_EQ(schedule.AddCallToHoursTotal(segments, *store, kLine, kType, true), total);
}

TEST_F(LimitTotals, LimitTestsEqualityDoesNotExceed) {
    // No limit type is set on this schedule, so these tests compare the amount with the limit
    // whatever the type is.
    RateSchedule schedule;
    schedule.setCostLimit(1.0f);
    EXPECT_FALSE(schedule.IsCostLimitExceeded(1.0f));
    EXPECT_TRUE(schedule.IsCostLimitExceeded(1.01f));
    EXPECT_FALSE(schedule.IsCostLimitExceeded(0.99f));
    // A limit of zero is a real limit, not the absence of one: any charge exceeds it, and a total
    // of zero does not.
    schedule.setCostLimit(0.0f);
    EXPECT_TRUE(schedule.IsCostLimitExceeded(0.05f));
    EXPECT_FALSE(schedule.IsCostLimitExceeded(0.0f));

    // 26 hours is 1 day 2 hours, or 93600 seconds. Reaching it exactly is still within the limit,
    // and one second more is not.
    schedule.setHoursLimit(26);
    EXPECT_EQ(schedule.GetHoursLimitSpan().totalSecondsRounded(), 26 * 3600);
    EXPECT_FALSE(schedule.IsHoursLimitExceeded(TimeSpan::fromParts(1, 2, 0, 0)));
    EXPECT_FALSE(schedule.IsHoursLimitExceeded(TimeSpan::fromSeconds(26 * 3600)));
    EXPECT_TRUE(schedule.IsHoursLimitExceeded(TimeSpan::fromParts(1, 2, 0, 1)));
}

TEST_F(LimitTotals, ResetWritesTheZeroTotalsAndLeavesLoadedSchedulesAlone) {
    const RateSchedule schedule = Limited(kCostLimit, 15);
    store->writeString(kSection, "TotalCost", "4.5");
    store->writeString(kSection, "TotalHours", "0 3 0 0");
    RateSchedule loaded;
    // Loaded before the reset, so it holds the old 4.5. The reset works on the store alone, and a
    // schedule already in memory has to be loaded again to see the new totals.
    loaded.LoadSchedule(*store, kLine, kType);
    RateSchedule::ResetLimitTotals(*store, kLine, kType, 7);
    // The last argument of the reset is stored as the period in which the totals were restarted.
    EXPECT_EQ(store->readInt(kSection, "LastResetValue", 0), 7);
    EXPECT_EQ(store->readString(kSection, "TotalCost", ""), "0.00");
    EXPECT_EQ(store->readString(kSection, "TotalHours", ""), "0 0 0 0");
    EXPECT_FLOAT_EQ(loaded.totalCost(), 4.5f);

    // Writes zero with six decimals where the reset writes "0.00", so a comparison of stored text
    // has to know which of the two wrote it.
    RateSchedule::WriteLimitTotals(*store, kLine, kType, 0.0f, TimeSpan());
    EXPECT_EQ(store->readString(kSection, "TotalCost", ""), "0.000000");
    EXPECT_EQ(store->readString(kSection, "TotalHours", ""), "0 0 0 0");
}

TEST_F(LimitTotals, CheckLimitPeriodsRestartsLimitedTypesWhosePeriodChanged) {
    // Sets up one call type with a cost total of 2.000000. That text surviving means no restart,
    // since a restart writes "0.00".
    auto save = [&](const std::string& key, int limitType, int resetMode, int lastReset) {
        const std::string section = ScheduleSection(kLine, key);
        store->writeInt(section, "LimitType", limitType);
        store->writeInt(section, "ResetMode", resetMode);
        store->writeInt(section, "LastResetValue", lastReset);
        store->writeString(section, "TotalCost", "2.000000");
    };
    save("National Call", kCostLimit, kResetMonthly, 1); // January: month changed
    save("Local Call", kCostLimit, kResetMonthly, 2);    // February: same month
    save("Low Call", kHoursLimit, kResetWeekly, 5);      // week 6 now
    save("Free Call", kNoLimit, kResetMonthly, 1);       // no limit: left alone
    save("Other Call 1", kCostLimit, kResetMonthly, 12);
    save("Other Call 2", kCostLimit, kResetMonthly, 12); // spare slot: not listed
    // The section stays under the slot key "Other Call 1" although the type is named "Mobile". The
    // slot named "SpareSlot" is passed over, so its old month and total remain.
    store->writeInt("", "NumOtherCallTypes", 2);
    store->writeString("", "Other Call 1", "Mobile");
    store->writeString("", "Other Call 2", "SpareSlot");
    InitialisePhoneLines(*store);

    // Weeks begin on Monday, and the days before the year's first Monday are week 0. In 2027 that
    // Monday is 4 January, so 8 to 14 February is week 6.
    ManualClock clock(DateTime::fromFields(2027, 2, 10, 9, 0)); // February, week 6
    // Declared after the clock it refers to, so it is destroyed first.
    ScopedClock scoped(clock);
    CheckLimitPeriods(*store);

    const struct {
        const char* key;
        int lastReset;
        const char* totalCost;
    } expected[] = {
        {"National Call", 2, "0.00"}, {"Local Call", 2, "2.000000"},
        {"Low Call", 6, "0.00"},      {"Free Call", 1, "2.000000"},
        {"Other Call 1", 2, "0.00"},  {"Other Call 2", 12, "2.000000"},
    };
    for (const auto& e : expected) {
        const std::string section = ScheduleSection(kLine, e.key);
        // The fallback -9 is no month or week number, so a missing value cannot pass for a real
        // one.
        EXPECT_EQ(store->readInt(section, "LastResetValue", -9), e.lastReset) << e.key;
        EXPECT_EQ(store->readString(section, "TotalCost", ""), e.totalCost) << e.key;
    }
}

TEST_F(LimitTotals, WeekZeroOnNewYearsDayRestartsWeeklyTotals) {
    const std::string section = ScheduleSection(kLine, kType);
    store->writeInt(section, "LimitType", kHoursLimit);
    store->writeInt(section, "ResetMode", kResetWeekly);
    // The new week number, 0, is lower than the stored 52, so a restart has to depend on the
    // number being different, not on it being higher.
    store->writeInt(section, "LastResetValue", 52);
    ManualClock clock(DateTime::fromFields(2027, 1, 1, 9, 0)); // a Friday: week 0
    ScopedClock scoped(clock);
    CheckLimitPeriods(*store, kLine, {kType}, GetPeriodNumbers());
    EXPECT_EQ(store->readInt(section, "LastResetValue", -9), 0);
}

TEST_F(LimitTotals, AWeeklyResetValueSavedOnAnyDayHoldsForTheRestOfItsWeek) {
    // 2019 begins on a Tuesday: week 0 is 1-6 January, week 1 is 7-13 January.
    const std::string section = ScheduleSection(kLine, kType);
    const struct {
        int firstDay;
        int lastDay;
        int week;
    } weeks[] = {{1, 6, 0}, {7, 13, 1}};
    for (const auto& w : weeks) {
        // Tries each day of the week for saving against each day of the same week for checking,
        // earlier days included.
        for (int saved = w.firstDay; saved <= w.lastDay; ++saved) {
            ManualClock clock(DateTime::fromFields(2019, 1, saved, 12, 0));
            ScopedClock scoped(clock);
            RateSchedule schedule;
            schedule.LoadSchedule(*store, kLine, kType);
            schedule.setLimitType(kCostLimit);
            schedule.setResetMode(kResetWeekly);
            schedule.SaveSchedule(*store, kLine, kType);
            // Saving must store the week number of the clock's date, or the first check afterwards
            // would already restart the total.
            ASSERT_EQ(store->readInt(section, "LastResetValue", -9), w.week) << saved;
            for (int later = w.firstDay; later <= w.lastDay; ++later) {
                // Written again before each check, so that one wrong restart does not make the
                // checks after it fail too.
                store->writeString(section, "TotalCost", "2.000000");
                // Odd days are checked at 00:59:59 and even days at 23:59:59, so times near both
                // ends of a day are covered.
                clock.set(DateTime::fromFields(2019, 1, later, later % 2 ? 0 : 23, 59, 59));
                CheckLimitPeriods(*store, kLine, {kType}, GetPeriodNumbers());
                EXPECT_EQ(store->readString(section, "TotalCost", ""), "2.000000")
                    << "saved on " << saved << ", started on " << later;
            }
        }
    }
}

} // namespace
} // namespace tollwick
