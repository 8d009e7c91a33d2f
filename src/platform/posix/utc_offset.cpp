#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/instant.h"

namespace tollwick {
namespace {

// The heartbeat asks for the same few instants (each call's start, now) many
// times a tick: the last answers are kept for as long as TZ reads the same.
struct KeptOffsets {
    static constexpr std::size_t kSize = 8;
    std::string zone;
    bool zoneSet = false;
    std::array<long long, kSize> seconds{};
    std::array<long long, kSize> offsets{};
    std::size_t used = 0;
    std::size_t next = 0;

    bool SameZone(const char* tz) const { return tz ? zoneSet && zone == tz : !zoneSet; }
    void Restart(const char* tz) {
        zoneSet = tz != nullptr;
        zone = tz ? tz : "";
        used = next = 0;
    }
};

long long LookUpOffset(long long seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&value, &tm)) return 0;
    return tm.tm_gmtoff;
}

} // namespace

long long UtcOffsetAt(Instant t) {
    thread_local KeptOffsets kept;
    const char* tz = std::getenv("TZ");
    if (!kept.SameZone(tz)) kept.Restart(tz);
    for (std::size_t i = 0; i < kept.used; ++i)
        if (kept.seconds[i] == t.seconds) return kept.offsets[i];
    const long long offset = LookUpOffset(t.seconds);
    kept.seconds[kept.next] = t.seconds;
    kept.offsets[kept.next] = offset;
    kept.next = (kept.next + 1) % KeptOffsets::kSize;
    if (kept.used < KeptOffsets::kSize) ++kept.used;
    return offset;
}

bool UseSystemTimeZoneNamed(const std::string&) { return false; }

} // namespace tollwick
