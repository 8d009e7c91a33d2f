/*
 * Finds the second at which running calls push a call type's stored total over its limit, and
 * words the answer for display. ProjectRunningCalls prices the calls of one type, reads the stored
 * totals and the period's end, and hands them to ProjectLimit, which loads them into a Walk and
 * steps it forward in stretches that each have one band. Within a stretch the total is linear in
 * time except where a call reaches the minimum cost, so the passing second is solved for instead
 * of tried second by second. PeriodTotalsOfCalls gives the present totals without walking ahead.
 */
#include "costing/limit_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "costing/limit_period.h"
#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "model/phone_lines.h"
#include "platform/duration.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

constexpr long long kSecondsPerSlot = 1800;
constexpr long long kSecondsPerWeek = 7 * 86400;
constexpr long long kUnixEpochWeekday = 3; // 1970-01-01 was a Thursday
constexpr long long kNever = std::numeric_limits<long long>::max();

// The remainder in 0..b-1 for a positive b, even when a is negative: floorMod(-1, 604800) is
// 604799, so a time before the epoch still lands inside a week.
long long floorMod(long long a, long long b) {
    const long long r = a % b;
    return r < 0 ? r + b : r;
}

// A band byte above 3 has no flag bit and never counts. Flags 5 count bands 0 and 2.
bool counts(int flags, uint8_t band) { return band < kBandCount && (flags >> band & 1) != 0; }

// One running call as the limit counts it: its own cost and its counted part
// (cost, or seconds under an hours limit).
struct CallState {
    // Grows in every band, counted or not, because the minimum call cost is compared with the
    // whole call.
    double own = 0.0;
    double counted = 0.0;
};

// Calls are added first, then PassedNow tests the present second, then Step is called for
// consecutive stretches. Step does not test its own second 0, so it relies on that order. The
// schedule is held by reference and must outlive the walk.
class Walk {
public:
    Walk(const RateSchedule& schedule, double stored) : schedule_(schedule), stored_(stored) {
        costLimit_ = schedule.GetLimitType() == kCostLimit;
        limit_ = costLimit_
                     ? static_cast<double>(schedule.GetCostLimit())
                     : static_cast<double>(schedule.GetHoursLimitSpan().totalSecondsRounded());
        // Zero under an hours limit, where no minimum applies.
        minimum_ = costLimit_ ? static_cast<double>(schedule.minCallCost()) : 0.0;
    }

    void Add(const std::vector<CallSegment>& segments) {
        CallState call;
        for (const CallSegment& s : segments) {
            call.own += s.cost;
            if (counts(schedule_.GetCostRateLimitFlags(), s.band))
                call.counted +=
                    costLimit_ ? s.cost : static_cast<double>(s.duration.totalSecondsRounded());
        }
        calls_.push_back(call);
    }

    // A total equal to the limit is not above it. Costs are compared as 32-bit floats, so a tiny
    // excess left by double arithmetic does not count as passing; times are compared in whole
    // seconds.
    bool Above(double total) const {
        if (costLimit_) return static_cast<float>(limit_) < static_cast<float>(total);
        return std::llround(total) > static_cast<long long>(limit_);
    }

    // The total with every call moved on by k seconds at the given rates.
    double TotalAfter(long long k, double ownPerSecond, double countedPerSecond) const {
        double total = stored_;
        for (const CallState& c : calls_) {
            const double own = c.own + ownPerSecond * static_cast<double>(k);
            // Below the minimum a call adds the full minimum, even if none of its bands count.
            // With minimum 5, own cost 3 and counted part 0 it adds 5; once its own cost reaches 5
            // it adds only the counted part, so the total can drop there.
            total += costLimit_ && own < minimum_
                         ? minimum_
                         : c.counted + countedPerSecond * static_cast<double>(k);
        }
        return total;
    }

    // The first k in [from, to] at which the total is above the limit, the
    // total running linearly between them; kNever when none.
    long long FirstAbove(long long from, long long to, double own, double counted) const {
        const double atFrom = TotalAfter(from, own, counted);
        if (Above(atFrom)) return from;
        const double slope = TotalAfter(from + 1, own, counted) - atFrom;
        // A flat or falling total that is not above the limit at the start cannot pass it later.
        // The negated test also turns away a NaN.
        if (!(slope > 0.0)) return kNever;
        const double need = (limit_ - atFrom) / slope;
        // Checked before it becomes a whole number: a tiny slope gives a huge one.
        if (!(need <= static_cast<double>(to - from)))
            return Above(TotalAfter(to, own, counted)) ? to : kNever;
        // An estimate that the loops below correct. From 9.00 with limit 10 and slope 0.01, need
        // is about 100; the total there only equals the limit, so k moves on to 101. The max
        // covers a total already a hair over the limit that rounds to it as a float.
        long long k = from + std::max<long long>(0, static_cast<long long>(std::floor(need)));
        // Float rounding can put the exact second one either side.
        while (k > from && Above(TotalAfter(k - 1, own, counted))) --k;
        while (k <= to && !Above(TotalAfter(k, own, counted))) ++k;
        return k <= to ? k : kNever;
    }

    // The first second within the next `length` seconds at one band at which
    // the total passes the limit (kNever when none); the calls move on by the
    // whole length when it is not passed.
    long long Step(uint8_t band, long long length) {
        const double rate = static_cast<double>(schedule_.rate(static_cast<RateBand>(band))) / 60.0;
        const bool counted = counts(schedule_.GetCostRateLimitFlags(), band);
        const double own = rate;
        // Under an hours limit each call adds one second per second in a counted band, whatever
        // the rate.
        const double countedRate = counted ? (costLimit_ ? rate : 1.0) : 0.0;
        // The total is linear between the seconds at which a call reaches the
        // minimum call cost (from then on its counted part counts instead).
        std::vector<long long> breaks{0};
        // At a zero or negative rate no call climbs to the minimum, so there is nothing to split
        // at.
        if (costLimit_ && own > 0.0)
            for (const CallState& c : calls_)
                if (c.own < minimum_) {
                    // Rounded up to the first whole second at or over the minimum: 2.00 short at
                    // 0.02 a second gives 100.
                    const double b = std::ceil((minimum_ - c.own) / own);
                    if (b > 0 && b < static_cast<double>(length))
                        breaks.push_back(static_cast<long long>(b));
                }
        std::sort(breaks.begin(), breaks.end());
        // Goes in after the sort because every other break is below it.
        breaks.push_back(length);
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            // Second 0 was already tested, by PassedNow or as the last second of the step before.
            const long long from = std::max<long long>(breaks[i], 1);
            const long long to = i + 2 == breaks.size() ? breaks[i + 1] : breaks[i + 1] - 1;
            // Two calls reaching the minimum together give an empty range: breaks 0, 100, 100,
            // 1800 yield 1-99, nothing, then 100-1800.
            if (from > to) continue;
            const long long k = FirstAbove(from, to, own, countedRate);
            if (k != kNever) return k;
        }
        // Reached only when the limit was not passed, so the calls stand at the end of this
        // stretch when the next one starts.
        for (CallState& c : calls_) {
            c.own += own * static_cast<double>(length);
            c.counted += countedRate * static_cast<double>(length);
        }
        return kNever;
    }

    bool PassedNow() const { return Above(TotalAfter(0, 0.0, 0.0)); }
    bool Empty() const { return calls_.empty(); }

private:
    const RateSchedule& schedule_;
    double stored_;
    bool costLimit_ = false;
    double limit_ = 0.0;
    double minimum_ = 0.0;
    std::vector<CallState> calls_;
};

std::string PeriodName(const LimitProjection& p) {
    if (p.resetMode != kResetMonthly) return "this week";
    return p.billStartDay == kFirstBillStartDay ? "this month" : "this bill";
}

// The short form needs the same year, month and day; if either date has no valid fields the long
// form is used.
std::string ClockText(Instant when, Moment now) {
    const DateTime at = LocalDateTimeOf(when);
    const auto a = at.fields();
    const auto n = now.local.fields();
    const bool today = a && n && a->year == n->year && a->month == n->month && a->day == n->day;
    return FormatDateTime(at, today ? "%H:%M" : "%a %d %b %H:%M");
}

} // namespace

LimitProjection ProjectLimit(const RateSchedule& schedule, float storedCost, TimeSpan storedHours,
                             const std::vector<std::vector<CallSegment>>& calls, Instant now,
                             Instant periodEnd) {
    LimitProjection result;
    result.resetMode = schedule.GetResetMode();
    if (!schedule.HasLimit()) return result;
    Walk walk(schedule, schedule.GetLimitType() == kCostLimit
                            ? static_cast<double>(storedCost)
                            : static_cast<double>(storedHours.totalSecondsRounded()));
    for (const auto& segments : calls) walk.Add(segments);
    // Tested before the check for no calls, since the stored total alone can be over the limit.
    if (walk.PassedNow()) {
        result.outcome = LimitProjection::Outcome::Passed;
        result.when = now;
        return result;
    }
    result.outcome = LimitProjection::Outcome::NotInPeriod;
    if (walk.Empty()) return result;

    const RateSchedule::BandGrid& grid = schedule.bandGrid();
    std::optional<Instant> change = NextOffsetChange(now, periodEnd);
    long long offset = UtcOffsetAt(now);
    for (Instant t = now; t < periodEnd;) {
        if (change && t >= *change) {
            offset = UtcOffsetAt(t);
            change = NextOffsetChange(t, periodEnd);
        }
        // Seconds since Monday 00:00 local time. A local reading of 0 (Thursday 00:00) gives
        // 259200, which is cell 144: day 3, slot 0.
        const long long position =
            floorMod(t.seconds + offset + kUnixEpochWeekday * 86400, kSecondsPerWeek);
        const long long cell = position / kSecondsPerSlot;
        const uint8_t band = grid[cell / kSlotsPerDay][cell % kSlotsPerDay];
        // The stretch ends with its half hour: at 08:10 the position is 600 seconds into the slot,
        // so 1200 remain. The two cuts below keep the offset constant within a stretch and stop
        // the walk at the period's end.
        Instant next = t + (kSecondsPerSlot - position % kSecondsPerSlot);
        if (change && *change < next) next = *change;
        if (periodEnd < next) next = periodEnd;
        const long long k = walk.Step(band, next - t);
        if (k != kNever) {
            result.outcome = LimitProjection::Outcome::Reached;
            // k counts from the start of this stretch, not from now.
            result.when = t + k;
            return result;
        }
        t = next;
    }
    return result;
}

LimitProjection ProjectRunningCalls(ConfigStore& store, std::string_view callTypeKey,
                                    const std::vector<RunningCall>& calls, Moment now,
                                    ScheduleSource& schedules) {
    const std::string line = schedules.CurrentLine(store);
    // Without a limit there is nothing to walk: the calls are not priced for it.
    const bool limited = !callTypeKey.empty() && schedules.Get(store, line, callTypeKey).HasLimit();
    std::vector<std::vector<CallSegment>> segments;
    if (limited) {
        for (const RunningCall& call : calls) {
            RunningCallCost priced = PriceRunningCall(call, store, now, schedules);
            if (!priced.callTypeKey.empty() && priced.callTypeKey == callTypeKey)
                segments.push_back(std::move(priced.segments));
        }
    }
    const int billDay = GetBillStartDay(store, line);
    const std::string section = ScheduleSection(line, callTypeKey);
    const float storedCost = ReadAmountStoreText(store.readString(section, "TotalCost", "0.00"));
    const TimeSpan storedHours =
        ReadHoursStoreText(store.readString(section, "TotalHours", "0 0 0 0"));
    if (callTypeKey.empty()) return {};
    const RateSchedule& schedule = schedules.Get(store, line, callTypeKey);
    const LimitPeriodBounds period = LimitPeriodOf(now.local, schedule.GetResetMode(), billDay);
    // When the period's end has no instant, now stands in for it and nothing is walked; the
    // outcome can still be Passed.
    const Instant end = InstantOfLocal(period.end).value_or(now.instant);
    LimitProjection result =
        ProjectLimit(schedule, storedCost, storedHours, segments, now.instant, end);
    result.billStartDay = billDay;
    result.periodEnd = period.end;
    result.callTypeKey = std::string(callTypeKey);
    return result;
}

PeriodTotals PeriodTotalsOfCalls(ConfigStore& store, std::string_view callTypeKey,
                                 const std::vector<RunningCall>& calls, Moment now,
                                 ScheduleSource& schedules) {
    const std::string section = ScheduleSection(schedules.CurrentLine(store), callTypeKey);
    const double storedCost = ReadAmountStoreText(store.readString(section, "TotalCost", "0.00"));
    const long long storedSeconds =
        ReadHoursStoreText(store.readString(section, "TotalHours", "0 0 0 0"))
            .totalSecondsRounded();
    double cost = storedCost;
    long long seconds = storedSeconds;
    for (const RunningCall& call : calls) {
        const RunningCallCost priced = PriceRunningCall(call, store, now, schedules);
        // The empty key is tested separately, so an empty callTypeKey does not match calls that
        // have no call type.
        if (priced.callTypeKey.empty() || priced.callTypeKey != callTypeKey) continue;
        // Each priced period total already contains the stored one, so only the difference is
        // added. With 4.00 stored and calls priced at 5.00 and 6.50, the sum is 4.00 + 1.00 + 2.50
        // = 7.50.
        cost += static_cast<double>(priced.periodCost) - storedCost;
        seconds += priced.periodHours.totalSecondsRounded() - storedSeconds;
    }
    return {static_cast<float>(cost), TimeSpan::fromSeconds(seconds)};
}

std::string ProjectionText(const LimitProjection& p, Moment now) {
    switch (p.outcome) {
    case LimitProjection::Outcome::NoLimit: return {};
    case LimitProjection::Outcome::Passed: return "Limit already passed";
    case LimitProjection::Outcome::NotInPeriod: return "Limit not reached " + PeriodName(p);
    case LimitProjection::Outcome::Reached: break;
    }
    std::string in = FormatDuration(TimeSpan::fromSeconds(p.when - now.instant));
    // Strips leading blanks so none follow "(in ".
    in.erase(0, in.find_first_not_of(' '));
    return "Limit reached at " + ClockText(p.when, now) + " (in " + in + ")";
}

std::string ProjectionTipText(const LimitProjection& p, Moment now) {
    switch (p.outcome) {
    case LimitProjection::Outcome::Passed: return "limit passed";
    case LimitProjection::Outcome::Reached: return "limit at " + ClockText(p.when, now);
    // Covers both no limit and a limit not reached in the period.
    default: return {};
    }
}

} // namespace tollwick
