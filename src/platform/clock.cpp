/*
 * Keeps the process-wide clock pointer, which is never null because setCurrent turns nullptr into
 * the system clock. SystemClock reads the instant once and derives the local time from it, so the
 * two always agree.
 */
#include "platform/clock.h"

#include <ctime>

namespace tollwick {
namespace {
const SystemClock kSystemClock;
const Clock* g_current = &kSystemClock;
} // namespace

const Clock& Clock::current() { return *g_current; }

void Clock::setCurrent(const Clock* clock) { g_current = clock ? clock : &kSystemClock; }

Moment SystemClock::moment() const {
    const Instant t{static_cast<long long>(std::time(nullptr))};
    return {LocalDateTimeOf(t), t};
}

void ManualClock::set(DateTime local) {
    now_.local = local;
    // An invalid local time leaves the earlier instant in place.
    if (const auto t = InstantOfLocal(local)) now_.instant = *t;
}

void ManualClock::advanceSeconds(long long seconds) {
    if (now_.local.valid())
        setInstant(now_.instant + seconds);
    else
        now_.local = now_.local + TimeSpan::fromSeconds(seconds);
}

} // namespace tollwick
