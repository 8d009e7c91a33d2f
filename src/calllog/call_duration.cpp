#include "calllog/call_duration.h"

#include <cmath>
#include <optional>
#include <utility>

#include "platform/instant.h"

namespace tollwick {
namespace {

// Longer than any call the dates allow; a segment beyond it is damage.
constexpr double kMaxSegmentDays = 4.0e6;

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
    const long long laterOffset = UtcOffsetAt({*wall + 86400});
    const Instant later{*wall - laterOffset};
    if (later > *first && UtcOffsetAt(later) == laterOffset) return std::pair{*first, later};
    return std::pair{*first, *first};
}

} // namespace

TimeSpan CallDuration(DateTime start, DateTime end, const std::vector<CallSegment>& segments) {
    const TimeSpan wall = end - start;
    if (!wall.valid() || !std::isfinite(wall.days) || std::fabs(wall.days) > kMaxSegmentDays)
        return wall;
    const auto from = InstantOfLocal(start);
    const auto to = readingsOf(end);
    if (!from || !to) return wall;
    // Only a call across a clock change reads differently from its local times.
    if (!NextOffsetChange(*from, to->second)) return wall;
    if (const auto seconds = segmentSeconds(segments)) return TimeSpan::fromSeconds(*seconds);
    // The end may be the second reading of a repeated time.
    const Instant ended = to->first >= *from ? to->first : to->second;
    return TimeSpan::fromSeconds(ended - *from);
}

} // namespace tollwick
