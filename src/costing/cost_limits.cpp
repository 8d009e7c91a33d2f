/*
 * Keeps the running cost and hours totals that limits are tested against, one pair per phone line
 * and call type, as text in the store. The AddCall methods read the stored total, add the segments
 * whose rate band counts, and write the sum back only when asked. ResetLimitTotals starts a new
 * period, and CheckLimitPeriods calls it for schedules whose period number has moved on. The
 * methods reach the same entries because each builds its section name with ScheduleSection.
 */
#include "costing/cost_limits.h"

#include <cmath>
#include <limits>
#include <string>

#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

// The range test comes first, since shifting an int by its width or more is undefined. Flags of 5
// (binary 101) count bands 0 and 2 but not 1.
bool counts(int flags, uint8_t band) { return band < kBandCount && (flags >> band & 1) != 0; }

} // namespace

float RateSchedule::AddCallToCostTotal(const std::vector<CallSegment>& segments, ConfigStore& store,
                                       std::string_view phoneLineKey, std::string_view callTypeKey,
                                       bool storeTotal) const {
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    const float stored = ReadAmountStoreText(store.readString(section, "TotalCost", "0.00"));
    float callCost = 0.0f;
    float counted = 0.0f;
    for (const CallSegment& segment : segments) {
        callCost = callCost + segment.cost;
        if (counts(costRateLimitFlags_, segment.band)) counted = counted + segment.cost;
    }
    // The minimum is held against the cost of the whole call, yet replaces only the counted share.
    // With a minimum of 0.50, segments of 0.10 counted and 0.20 uncounted come to 0.30, so 0.50 is
    // added; with 0.40 counted and 0.20 uncounted, 0.40 is added.
    if (callCost < minCallCost_) counted = minCallCost_;
    float total = stored + counted;
    // A total beyond the largest amount stays at it, never an infinity that
    // would read back as nothing.
    if (std::isnan(total))
        total = stored;
    else if (std::isinf(total))
        total = std::copysign(std::numeric_limits<float>::max(), total);
    if (storeTotal) store.writeString(section, "TotalCost", AmountStoreText(total));
    return total;
}

TimeSpan RateSchedule::AddCallToHoursTotal(const std::vector<CallSegment>& segments,
                                           ConfigStore& store, std::string_view phoneLineKey,
                                           std::string_view callTypeKey, bool storeTotal) const {
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    long long seconds = ReadHoursStoreText(store.readString(section, "TotalHours", "0 0 0 0"))
                            .totalSecondsRounded();
    // Each segment is rounded to whole seconds before it is added, so fractions do not build up in
    // the total.
    for (const CallSegment& segment : segments)
        if (counts(costRateLimitFlags_, segment.band))
            seconds += segment.duration.totalSecondsRounded();
    const TimeSpan total = TimeSpan::fromSeconds(seconds);
    if (storeTotal) store.writeString(section, "TotalHours", HoursStoreText(total));
    return total;
}

void RateSchedule::ResetLimitTotals(ConfigStore& store, std::string_view phoneLineKey,
                                    std::string_view callTypeKey, int periodNumber) {
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    // Named so that it lives to the end of the function and spans the writes below; a temporary
    // would end at once.
    const StoreBatch batch(store);
    // Recording the period along with the zeroed totals keeps the next CheckLimitPeriods in the
    // same period from clearing them again.
    store.writeInt(section, "LastResetValue", periodNumber);
    store.writeString(section, "TotalCost", "0.00");
    store.writeString(section, "TotalHours", "0 0 0 0");
}

// Leaves LastResetValue alone, so the totals written still belong to the period already recorded.
void RateSchedule::WriteLimitTotals(ConfigStore& store, std::string_view phoneLineKey,
                                    std::string_view callTypeKey, float totalCost,
                                    TimeSpan totalHours) {
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    const StoreBatch batch(store);
    store.writeString(section, "TotalCost", AmountStoreText(totalCost));
    store.writeString(section, "TotalHours", HoursStoreText(totalHours));
}

// A total equal to the limit does not exceed it; the hours test below is strict in the same way.
bool RateSchedule::IsCostLimitExceeded(float costTotal) const { return costLimit_ < costTotal; }

bool RateSchedule::IsHoursLimitExceeded(TimeSpan hoursTotal) const {
    // Whole seconds, so that spans built different ways compare equal.
    return hoursTotal.totalSecondsRounded() > GetHoursLimitSpan().totalSecondsRounded();
}

void CheckLimitPeriods(ConfigStore& store, std::string_view phoneLineKey,
                       const std::vector<std::string>& callTypeKeys, PeriodNumbers periods) {
    const StoreBatch batch(store); // one rewrite of the store for the whole pass
    for (const std::string& key : callTypeKeys) {
        // A fresh schedule for each key, so that no setting of the previous call type carries
        // over.
        RateSchedule schedule;
        schedule.LoadSchedule(store, phoneLineKey, key);
        if (!schedule.HasLimit()) continue;
        const int period = schedule.PeriodNumber(periods);
        // Tests for a difference, not for a later period, so a clock set back into an earlier
        // period restarts the totals too.
        if (period != schedule.GetLastResetValue())
            RateSchedule::ResetLimitTotals(store, phoneLineKey, key, period);
    }
}

} // namespace tollwick
