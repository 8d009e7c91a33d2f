#pragma once
// Runs a scope under another time zone, and builds instants from UTC
// readings. POSIX: TZ with the zone's IANA name. Windows reads no zone from
// TZ: the zone of the system's list with the same rules stands in for it.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instant.h"
#include "support/temp_dir.h"

namespace tollwick::test {

#ifdef _WIN32
// The Windows zones of the IANA names the tests use.
inline const char* WindowsZoneOf(std::string_view zone) {
    struct Pair {
        std::string_view iana;
        const char* windows;
    };
    static constexpr Pair kZones[] = {
        {"Europe/London", "GMT Standard Time"},
        {"Europe/Berlin", "W. Europe Standard Time"},
        {"America/New_York", "Eastern Standard Time"},
        {"Australia/Sydney", "AUS Eastern Standard Time"},
        {"UTC", "UTC"},
    };
    for (const Pair& pair : kZones)
        if (pair.iana == zone) return pair.windows;
    return nullptr;
}
#endif

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
#ifdef _WIN32
        const char* windows = WindowsZoneOf(zone);
        active_ = windows && UseSystemTimeZoneNamed(windows);
#else
        if (const char* old = std::getenv("TZ")) saved_ = old;
        SetEnvironment("TZ", zone);
        tzset();
        active_ = true;
#endif
    }
    ~ScopedTimeZone() {
#ifdef _WIN32
        UseSystemTimeZoneNamed("");
#else
        SetEnvironment("TZ", saved_ ? saved_->c_str() : nullptr);
        tzset();
#endif
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    // Whether the zone is in force (a Windows zone may be missing).
    bool active() const { return active_; }

private:
    std::optional<std::string> saved_;
    bool active_ = false;
};

// The instant of a UTC reading.
inline Instant Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return *InstantOfOffsetTime(DateTime::fromFields(year, month, day, hour, minute, second), 0);
}

} // namespace tollwick::test
