#include "costing/pricing.h"

#include <cmath>
#include <limits>

#include "costing/rate_schedule.h"

namespace tollwick {
namespace {

constexpr long long kSecondsPerSlot = 1800;
constexpr long long kSecondsPerWeek = 7 * 86400;
constexpr long long kUnixEpochWeekday = 3; // 1970-01-01 was a Thursday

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

// Position of a wall-clock reading in its week, from Monday 00:00.
long long weekPosition(long long wallSeconds) {
    return floorMod(wallSeconds + kUnixEpochWeekday * 86400, kSecondsPerWeek);
}

// The walk of one stretch of local time in which the clock was not changed,
// from startWall to endWall (wall-clock seconds, endWall not before
// startWall): the runs of whole half hours, less the parts outside the
// stretch. Appends the segments when given; false when nothing was walked.
bool walkStretch(const RateSchedule& schedule, long long startWall, long long endWall,
                 std::vector<CallSegment>* segments, float& cost) {
    const long long startPos = weekPosition(startWall);
    const long long endPos = startPos + (endWall - startWall);
    const long long startTrim = startPos % kSecondsPerSlot;
    const long long endTrim = floorMod(-endPos, kSecondsPerSlot);
    const long long firstSlot = (startPos - startTrim) / kSecondsPerSlot;
    const long long endSlot = (endPos + endTrim) / kSecondsPerSlot; // endPos + endTrim is aligned

    const RateSchedule::BandGrid& grid = schedule.bandGrid();
    auto bandOfSlot = [&grid](long long slot) {
        const long long cell = floorMod(slot, kSlotsPerWeek);
        return grid[cell / kSlotsPerDay][cell % kSlotsPerDay];
    };
    auto rateOf = [&schedule](uint8_t band) { return schedule.rate(static_cast<RateBand>(band)); };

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
        const float runCost = CostOfLength(length, rateOf(band));
        if (segments) segments->push_back({TimeSpan::fromSeconds(length), runCost, band});
        total = total + runCost;
        lastBand = band;
        walked = true;
        slot += count;
    }
    if (!walked) return false;

    const float startTrimCost = CostOfLength(startTrim, rateOf(static_cast<uint8_t>(firstBand)));
    total = total - startTrimCost;
    if (segments) {
        CallSegment& first = (*segments)[firstSegment];
        first.duration = TimeSpan::fromSeconds(first.duration.totalSecondsRounded() - startTrim);
        first.cost = first.cost - startTrimCost;
    }
    const float endTrimCost = CostOfLength(endTrim, rateOf(lastBand));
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
    cost = total;
    return true;
}

} // namespace

float CostOfLength(long long seconds, float ratePerMinute) {
    const double minutes =
        static_cast<double>(seconds / 60) + static_cast<double>(seconds % 60) * (1.0 / 60.0);
    return toFloat(minutes * static_cast<double>(ratePerMinute));
}

float RateSchedule::PriceCall(DateTime start, DateTime end,
                              std::vector<CallSegment>* segments) const {
    const auto from = InstantOfLocal(start);
    const auto to = InstantOfLocal(end);
    if (!from || !to) return minCallCost_;
    return PriceCall(*from, *to, segments);
}

float RateSchedule::PriceCall(Instant start, Instant end,
                              std::vector<CallSegment>* segments) const {
    // An end before the start (clock set back) walks nothing, even inside
    // one half hour, where the trims would leave a negative length.
    if (end < start) return minCallCost_;

    // The call is walked in stretches between changes of the clock; within
    // one the local time runs on evenly, and each second is charged at the
    // band its local time falls in.
    float total = 0.0f;
    bool walked = false;
    long long previousEndWall = 0;
    for (Instant from = start;;) {
        const auto change = NextOffsetChange(from, end);
        const Instant to = change ? *change : end;
        const long long offset = UtcOffsetAt(from);
        const size_t joined = segments ? segments->size() : 0;
        float cost = 0.0f;
        if (walkStretch(*this, from.seconds + offset, to.seconds + offset, segments, cost)) {
            total = walked ? total + cost : cost;
            // The same band on both sides of a change is one stretch of the call.
            const long long startWall = from.seconds + offset;
            if (walked && segments && joined > 0 && segments->size() > joined &&
                (*segments)[joined - 1].band == (*segments)[joined].band &&
                weekPosition(previousEndWall) != 0 && weekPosition(startWall) != 0) {
                CallSegment& before = (*segments)[joined - 1];
                before.duration =
                    TimeSpan::fromSeconds(before.duration.totalSecondsRounded() +
                                          (*segments)[joined].duration.totalSecondsRounded());
                before.cost = before.cost + (*segments)[joined].cost;
                segments->erase(segments->begin() + static_cast<std::ptrdiff_t>(joined));
            }
            walked = true;
        }
        if (to == end) break;
        previousEndWall = to.seconds + offset;
        from = to;
    }
    if (!walked) return minCallCost_;
    return total < minCallCost_ ? minCallCost_ : total;
}

} // namespace tollwick
