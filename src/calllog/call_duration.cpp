#include "calllog/call_duration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/instant.h"

namespace tollwick {
namespace {

// Longer than any call the dates allow; a segment beyond it is damage.
constexpr double kMaxSegmentDays = 4.0e6;
constexpr long long kDaySeconds = 86400;
// Clock changes are weeks apart at the least: within this span the same
// offset at both ends means none between them.
constexpr long long kShortSpan = 14 * kDaySeconds;

// The whole seconds of the segments, when every one is sound.
std::optional<long long> segmentSeconds(const std::vector<CallSegment>& segments) {
    if (segments.empty()) return std::nullopt;
    long long total = 0;
    for (const CallSegment& segment : segments) {
        const double days = segment.duration.days;
        if (!segment.duration.valid() || !std::isfinite(days) || days < 0 || days > kMaxSegmentDays)
            return std::nullopt;
        total += segment.duration.totalSecondsRounded();
    }
    return total;
}

// The instants of a local time: its first reading and, for a time that occurs
// twice, its second.
std::optional<std::pair<Instant, Instant>> readingsOf(DateTime local) {
    const auto first = InstantOfLocal(local);
    const auto wall = WallSeconds(local);
    if (!first || !wall) return std::nullopt;
    const long long laterOffset = UtcOffsetAt({*wall + kDaySeconds});
    const Instant later{*wall - laterOffset};
    if (later > *first && UtcOffsetAt(later) == laterOffset) return std::pair{*first, later};
    return std::pair{*first, *first};
}

// Whether local time keeps one offset from low to high (wall-clock seconds).
// A log's calls come in time order, so the last window found holds most of
// them and needs no look-up at all.
bool InStableWindow(long long low, long long high) {
    struct Window {
        std::uint64_t zone = 0;
        long long low = 0;
        long long high = -1;
    };
    thread_local Window known;
    if (TimeZoneStamp() == known.zone && low >= known.low && high <= known.high) return true;
    const long long end = low + kShortSpan;
    if (high > end || UtcOffsetAt({low}) != UtcOffsetAt({end})) return false;
    // Read after the look-ups, which may be the first reading of the zone.
    known = {TimeZoneStamp(), low, end};
    return true;
}

} // namespace

TimeSpan CallDuration(DateTime start, DateTime end, const std::vector<CallSegment>& segments) {
    const TimeSpan wall = end - start;
    if (!wall.valid() || !std::isfinite(wall.days) || std::fabs(wall.days) > kMaxSegmentDays)
        return wall;
    // Cheap answers first: segments that agree with the local times, or the
    // same offset a day either side of a short call, need no more look-ups.
    const auto seconds = segmentSeconds(segments);
    if (seconds && *seconds == wall.totalSecondsRounded()) return wall;
    const auto startWall = WallSeconds(start);
    const auto endWall = WallSeconds(end);
    if (!startWall || !endWall) return wall;
    const long long low = std::min(*startWall, *endWall) - kDaySeconds;
    const long long high = std::max(*startWall, *endWall) + kDaySeconds;
    if (InStableWindow(low, high)) return wall;

    const auto from = InstantOfLocal(start);
    const auto to = readingsOf(end);
    if (!from || !to) return wall;
    // Only a call across a clock change reads differently from its local times.
    if (!NextOffsetChange(*from, to->second)) return wall;
    if (seconds) return TimeSpan::fromSeconds(*seconds);
    // The end may be the second reading of a repeated time.
    const Instant ended = to->first >= *from ? to->first : to->second;
    return TimeSpan::fromSeconds(ended - *from);
}

} // namespace tollwick
