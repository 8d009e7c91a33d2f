#pragma once
// Runs a scope under another time zone (TZ), and builds instants from UTC
// readings.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/instant.h"

namespace tollwick::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// The instant of a UTC reading.
inline Instant Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return *InstantOfOffsetTime(DateTime::fromFields(year, month, day, hour, minute, second), 0);
}

} // namespace tollwick::test
