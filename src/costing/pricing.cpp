#include "costing/pricing.h"

#include <cmath>
#include <limits>

#include "costing/rate_schedule.h"

namespace tollwick {
namespace {

constexpr long long kSecondsPerSlot = 1800;

long long floorMod(long long a, long long b) {
    const long long r = a % b;
    return r < 0 ? r + b : r;
}

float toFloat(double value) {
    // Out-of-range conversions to float are undefined; saturate instead.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

float CostOfLength(long long seconds, float ratePerMinute) {
    const double minutes =
        static_cast<double>(seconds / 60) + static_cast<double>(seconds % 60) * (1.0 / 60.0);
    return toFloat(minutes * static_cast<double>(ratePerMinute));
}

float RateSchedule::PriceCall(DateTime start, DateTime end,
                              std::vector<CallSegment>* segments) const {
    const auto startFields = start.fields();
    if (!startFields || !end.valid()) return minCallCost_;

    // Positions in seconds from the Monday 00:00 of the start's week.
    const long long startPos = startFields->weekday * 86400LL + startFields->hour * 3600LL +
                               startFields->minute * 60LL + startFields->second;
    const long long endPos = startPos + (end - start).totalSecondsRounded();
    // An end before the start (clock set back) walks nothing, even inside
    // one half hour, where the trims would leave a negative length.
    if (endPos < startPos) return minCallCost_;
    const long long startTrim = startPos % kSecondsPerSlot;
    const long long endTrim = floorMod(-endPos, kSecondsPerSlot);
    const long long firstSlot = (startPos - startTrim) / kSecondsPerSlot;
    const long long endSlot = (endPos + endTrim) / kSecondsPerSlot; // endPos + endTrim is aligned

    auto bandOfSlot = [this](long long slot) {
        const long long cell = floorMod(slot, kSlotsPerWeek);
        return bandGrid_[cell / kSlotsPerDay][cell % kSlotsPerDay];
    };

    float total = 0.0f;
    int firstBand = -1;
    uint8_t lastBand = 0;
    size_t firstSegment = segments ? segments->size() : 0;
    bool walked = false;
    for (long long slot = firstSlot; slot < endSlot;) {
        const uint8_t band = bandOfSlot(slot);
        if (firstBand < 0) firstBand = band;
        long long count = 1;
        while (slot + count < endSlot && floorMod(slot + count, kSlotsPerWeek) != 0 &&
               bandOfSlot(slot + count) == band)
            ++count;
        const long long length = count * kSecondsPerSlot;
        const float runCost = CostOfLength(length, rates_[band]);
        if (segments) segments->push_back({TimeSpan::fromSeconds(length), runCost, band});
        total = total + runCost;
        lastBand = band;
        walked = true;
        slot += count;
    }
    if (!walked) return minCallCost_;

    const float startTrimCost = CostOfLength(startTrim, rates_[firstBand]);
    total = total - startTrimCost;
    if (segments) {
        CallSegment& first = (*segments)[firstSegment];
        first.duration = TimeSpan::fromSeconds(first.duration.totalSecondsRounded() - startTrim);
        first.cost = first.cost - startTrimCost;
    }
    const float endTrimCost = CostOfLength(endTrim, rates_[lastBand]);
    total = total - endTrimCost;
    if (segments) {
        CallSegment& last = segments->back();
        last.duration = TimeSpan::fromSeconds(last.duration.totalSecondsRounded() - endTrim);
        last.cost = last.cost - endTrimCost;
    }
    // A call of no time inside a half hour: the trims give the whole half
    // hour back, and float rounding must not leave a residue (even a
    // negative one) as its cost.
    if (endPos == startPos) {
        total = 0.0f;
        if (segments) segments->back().cost = 0.0f;
    }
    return total < minCallCost_ ? minCallCost_ : total;
}

} // namespace tollwick
