/*
 * Converts between instants and local wall time through the offsets UtcOffsetAt gives. The way to
 * local time takes one lookup; the way back has to test candidate offsets, since the offset
 * depends on the very instant sought. The search for a change strides by weeks, then bisects.
 */
#include "platform/instant.h"

namespace tollwick {
namespace {

constexpr long long kDaySeconds = 86400;
constexpr long long kWeekSeconds = 7 * kDaySeconds;

} // namespace

DateTime LocalDateTimeOf(Instant t) { return DateTimeOfWallSeconds(t.seconds + UtcOffsetAt(t)); }

std::optional<Instant> InstantOfLocal(DateTime local) {
    const auto wall = WallSeconds(local);
    if (!wall) return std::nullopt;
    // The offsets a day either side cover any change near the time.
    const long long before = UtcOffsetAt({*wall - kDaySeconds});
    const long long after = UtcOffsetAt({*wall + kDaySeconds});
    std::optional<Instant> first;
    for (const long long offset : {before, after}) {
        const Instant candidate{*wall - offset};
        // An offset counts only if it is in force at the instant it yields. With clocks put back
        // from 7200 to 3600, a repeated time W fits both W - 7200 and W - 3600, and the smaller
        // wins; a skipped time fits neither.
        if (UtcOffsetAt(candidate) == offset && (!first || candidate < *first)) first = candidate;
    }
    if (first) return first;
    return Instant{*wall - before};
}

std::optional<Instant> InstantOfOffsetTime(DateTime wall, long long offsetSeconds) {
    const auto seconds = WallSeconds(wall);
    if (!seconds) return std::nullopt;
    return Instant{*seconds - offsetSeconds};
}

std::optional<Instant> NextOffsetChange(Instant from, Instant to) {
    const long long offset = UtcOffsetAt(from);
    // Changes are months apart: a week-long stride with the same offset at
    // both ends has none.
    for (Instant low = from; low < to;) {
        Instant high = low + kWeekSeconds < to ? low + kWeekSeconds : to;
        if (UtcOffsetAt(high) == offset) {
            low = high;
            continue;
        }
        // low keeps the starting offset and high a different one, so once they are one second
        // apart high is the first changed second.
        while (high - low > 1) {
            const Instant middle = low + (high - low) / 2;
            if (UtcOffsetAt(middle) == offset)
                low = middle;
            else
                high = middle;
        }
        return high;
    }
    return std::nullopt;
}

} // namespace tollwick
