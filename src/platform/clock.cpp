#include "platform/clock.h"

#include <ctime>

namespace tollwick {
namespace {
const SystemClock kSystemClock;
const Clock* g_current = &kSystemClock;
} // namespace

const Clock& Clock::current() { return *g_current; }

void Clock::setCurrent(const Clock* clock) { g_current = clock ? clock : &kSystemClock; }

DateTime SystemClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime::fromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

} // namespace tollwick
