#include <array>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "platform/instant.h"

namespace tollwick {
namespace {

// What the C library holds of the zone in force: its names (set when the zone
// is read, by tzset or by mktime after TZ changed, and by each look-up) and
// offsets. Another zone shows in them; a change back and forth between the
// names of one zone only costs look-ups again.
std::uint64_t ReadStamp() {
    std::uint64_t stamp = 1469598103934665603ULL;
    const auto mix = [&stamp](std::uint64_t value) { stamp = (stamp ^ value) * 1099511628211ULL; };
    mix(reinterpret_cast<std::uintptr_t>(tzname[0]));
    mix(reinterpret_cast<std::uintptr_t>(tzname[1]));
    mix(static_cast<std::uint64_t>(timezone));
    mix(static_cast<std::uint64_t>(daylight));
    return stamp;
}

// The heartbeat asks for the same instants (each call's start, now, the ends
// of its periods) many times a tick: answers are kept, one place for each
// instant by its seconds, for as long as the zone stays the one read.
struct KeptOffsets {
    static constexpr std::size_t kSize = 64;
    // An empty place reads as the lowest instant, whose offset (none: it has
    // no local time) is the 0 kept with it.
    static constexpr long long kEmpty = std::numeric_limits<long long>::min();
    std::uint64_t stamp = 0;
    std::array<long long, kSize> seconds;
    std::array<long long, kSize> offsets{};

    KeptOffsets() { seconds.fill(kEmpty); }
    static std::size_t SlotOf(long long at) {
        const auto mixed = static_cast<std::uint64_t>(at) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(mixed >> 58);
    }
    void Restart(std::uint64_t now) {
        stamp = now;
        seconds.fill(kEmpty);
        offsets.fill(0);
    }
};

long long LookUpOffset(long long seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&value, &tm)) return 0;
    return tm.tm_gmtoff;
}

} // namespace

std::uint64_t TimeZoneStamp() { return ReadStamp(); }

long long UtcOffsetAt(Instant t) {
    thread_local KeptOffsets kept;
    if (const std::uint64_t stamp = ReadStamp(); stamp != kept.stamp) kept.Restart(stamp);
    const std::size_t slot = KeptOffsets::SlotOf(t.seconds);
    if (kept.seconds[slot] == t.seconds) return kept.offsets[slot];
    const long long offset = LookUpOffset(t.seconds);
    // The first look-up of all reads the zone: what was kept before is not of it.
    if (const std::uint64_t stamp = ReadStamp(); stamp != kept.stamp) kept.Restart(stamp);
    kept.seconds[slot] = t.seconds;
    kept.offsets[slot] = offset;
    return offset;
}

bool UseSystemTimeZoneNamed(const std::string&) { return false; }

} // namespace tollwick
