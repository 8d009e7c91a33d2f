#pragma once
// The tariff of one call type on one phone line: per-minute rates, minimum
// call cost, the weekly timetable of rate bands, and the limit settings and
// running totals. Each user makes and owns its own schedule; the store is the
// only thing they share.
//
// Order of use: LoadSchedule, BuildBandGrid, then PriceCall, BandAt and the
// limit operations. BuildBandGrid must follow every LoadSchedule and AddRange
// before the timetable is read again.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "costing/call_segment.h"
#include "costing/rate_band.h"
#include "platform/datetime.h"
#include "platform/duration.h"
#include "platform/instant.h"

namespace tollwick {

class ConfigStore;

inline constexpr int kNoLimit = 0;
inline constexpr int kHoursLimit = 1;
inline constexpr int kCostLimit = 2;
inline constexpr int kResetMonthly = 0;
inline constexpr int kResetWeekly = 1;

// "LINE\Costings": holds "Last Viewed Call Type".
std::string CostingsSection(std::string_view phoneLineKey);
// "LINE\Costings\KEY": one schedule.
std::string ScheduleSection(std::string_view phoneLineKey, std::string_view callTypeKey);

// The twelve ranges used when a schedule has none stored, in painting order.
struct BandRange {
    RateBand band = RateBand::Other;
    TimeRange range;
    bool operator==(const BandRange&) const = default;
};
const std::vector<BandRange>& DefaultTimetable();

class RateSchedule {
public:
    using BandGrid = std::array<std::array<uint8_t, kSlotsPerDay>, kDaysPerWeek>;

    // Default rates and limits, no ranges, every cell Other.
    RateSchedule();

    // Reads the schedule of the call type on the phone line; missing values
    // read as their defaults, no stored range at all gives the default timetable.
    void LoadSchedule(ConfigStore& store, std::string_view phoneLineKey,
                      std::string_view callTypeKey);
    // Paints the range log into the band grid, later ranges over earlier ones;
    // cells left unpainted become Other (and mark the schedule changed).
    void BuildBandGrid();
    // Appends a range to the range log; a band above Other is ignored.
    void AddRange(RateBand band, TimeRange range);
    // Replaces the stored ranges by the runs of the band grid, in week order.
    void RebuildBandRanges();
    // Writes the schedule (not its totals) and clears the changed mark.
    void SaveSchedule(ConfigStore& store, std::string_view phoneLineKey,
                      std::string_view callTypeKey);
    // The band of the cell of t's weekday and half hour; Other when t is not valid.
    RateBand BandAt(DateTime t) const;

    // The cost of a call from start to end, exact to the second, at least the
    // minimum call cost; its segments are appended to the list when given.
    // Each second that passed costs the rate of the band its local time falls
    // in, across clock changes too.
    float PriceCall(Instant start, Instant end, std::vector<CallSegment>* segments = nullptr) const;
    // The same between two local date-times; a time that occurs twice is the
    // first of the two.
    float PriceCall(DateTime start, DateTime end,
                    std::vector<CallSegment>* segments = nullptr) const;

    // The stored cost total of the call type plus the counted cost of the call
    // (the minimum call cost when the call's own cost is below it); written
    // to the store when storeTotal is set.
    float AddCallToCostTotal(const std::vector<CallSegment>& segments, ConfigStore& store,
                             std::string_view phoneLineKey, std::string_view callTypeKey,
                             bool storeTotal) const;
    // The stored hours total plus the time of the call in counted bands.
    TimeSpan AddCallToHoursTotal(const std::vector<CallSegment>& segments, ConfigStore& store,
                                 std::string_view phoneLineKey, std::string_view callTypeKey,
                                 bool storeTotal) const;
    // Restarts the stored totals of the call type in the given period. A
    // schedule already loaded keeps its values.
    static void ResetLimitTotals(ConfigStore& store, std::string_view phoneLineKey,
                                 std::string_view callTypeKey, int periodNumber);
    // Writes "TotalCost" and "TotalHours" of the call type.
    static void WriteLimitTotals(ConfigStore& store, std::string_view phoneLineKey,
                                 std::string_view callTypeKey, float totalCost,
                                 TimeSpan totalHours);

    // Limit tests: exceeded only when the total is above the limit.
    bool IsCostLimitExceeded(float costTotal) const;
    bool IsHoursLimitExceeded(TimeSpan hoursTotal) const;
    // The month number when resetting monthly, else the week number.
    int PeriodNumber(PeriodNumbers periods) const;

    // Limit accessors.
    int GetLimitType() const { return limitType_; }
    bool HasLimit() const { return limitType_ != kNoLimit; }
    float GetCostLimit() const { return costLimit_; }
    TimeSpan GetHoursLimitSpan() const;
    int GetResetMode() const { return resetMode_; }
    int GetLastResetValue() const { return lastResetValue_; }
    int GetCostRateLimitFlags() const { return costRateLimitFlags_; }
    int hoursLimit() const { return hoursLimit_; }
    float totalCost() const { return totalCost_; }
    TimeSpan totalHours() const { return totalHours_; }

    void setLimitType(int value) { limitType_ = value; }
    void setCostLimit(float value) { costLimit_ = value; }
    void setHoursLimit(int value) { hoursLimit_ = value; }
    void setResetMode(int value) { resetMode_ = value; }
    void setCostRateLimitFlags(int value) { costRateLimitFlags_ = value; }
    void setTotalCost(float value) { totalCost_ = value; }
    void setTotalHours(TimeSpan value) { totalHours_ = value; }

    // Rates and the minimum call cost.
    float rate(RateBand band) const { return rates_[BandIndex(band)]; }
    void setRate(RateBand band, float value) { rates_[BandIndex(band)] = value; }
    float minCallCost() const { return minCallCost_; }
    void setMinCallCost(float value) { minCallCost_ = value; }

    // The ranges as stored (or about to be), per band.
    const std::vector<TimeRange>& bandRanges(RateBand band) const {
        return bandRanges_[BandIndex(band)];
    }
    // Every range applied since the last load, oldest first.
    const std::vector<BandRange>& rangeLog() const { return rangeLog_; }
    const BandGrid& bandGrid() const { return bandGrid_; }

    // The mark of unsaved changes that the editor's Apply button follows: set
    // by loading the default timetable and by unpainted cells, cleared by
    // loading stored ranges and by saving. The editor sets it for its own edits.
    bool hasUnsavedChanges() const { return unsavedChanges_; }
    void setUnsavedChanges(bool value) { unsavedChanges_ = value; }
    // Whether the last load found no stored range and took the default timetable.
    bool usesDefaultTimetable() const { return usesDefaultTimetable_; }

private:
    std::array<float, kBandCount> rates_{};
    float minCallCost_ = 0.05f;
    std::array<std::vector<TimeRange>, kBandCount> bandRanges_;
    std::vector<BandRange> rangeLog_;
    BandGrid bandGrid_{};
    int limitType_ = kNoLimit;
    float costLimit_ = 0.0f;
    int hoursLimit_ = 1;
    int resetMode_ = kResetMonthly;
    int costRateLimitFlags_ = 0;
    int lastResetValue_ = -1;
    float totalCost_ = 0.0f;
    TimeSpan totalHours_;

    // The values the store last held.
    float storedCostLimit_ = 0.0f;
    int storedHoursLimit_ = 1;
    int storedLimitType_ = kNoLimit;
    int storedCostRateLimitFlags_ = 0;

    bool unsavedChanges_ = false;
    bool usesDefaultTimetable_ = false;
};

} // namespace tollwick
