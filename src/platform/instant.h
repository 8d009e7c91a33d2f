#pragma once
// True moments in time, which run on evenly when the local clock is changed
// (summer time), and their local wall-clock date-times under the process's
// time zone (TZ on POSIX, the system's zone on Windows).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/datetime.h"

namespace tollwick {

// Whole seconds since 1970-01-01 00:00:00 UTC.
struct Instant {
    long long seconds = 0;

    Instant operator+(long long s) const { return {seconds + s}; }
    long long operator-(Instant other) const { return seconds - other.seconds; }
    auto operator<=>(const Instant&) const = default;
};

// The offset of local time from UTC in force at an instant, in seconds east.
long long UtcOffsetAt(Instant t);

// A mark of the zone local time is read in: it changes when another zone
// comes in force (TZ read anew, or UseSystemTimeZoneNamed), so that readings
// kept from local times can be checked cheaply.
std::uint64_t TimeZoneStamp();

// Windows reads local time in the system's zone and knows no TZ: this reads
// it in a zone of the system's list instead, by its Windows name ("GMT
// Standard Time"); an empty name goes back to the system's zone. False (and
// nothing changed) when there is no such zone, and always on POSIX, where TZ
// chooses the zone.
bool UseSystemTimeZoneNamed(const std::string& windowsName);

// The local date-time of an instant.
DateTime LocalDateTimeOf(Instant t);

// The instant of a local date-time. A time that occurs twice (clocks put back)
// is the first of the two; one that is skipped (clocks put forward) is read
// with the offset in force before the change. Nothing when not valid.
std::optional<Instant> InstantOfLocal(DateTime local);

// The instant of a date-time read with a fixed offset from UTC (seconds east).
std::optional<Instant> InstantOfOffsetTime(DateTime wall, long long offsetSeconds);

// The first instant after from, up to and including to, at which the UTC
// offset differs from the one at from; nothing when it stays the same.
std::optional<Instant> NextOffsetChange(Instant from, Instant to);

// A moment as the clock gives it: its local date-time and its instant.
struct Moment {
    DateTime local;
    Instant instant;
};

} // namespace tollwick
