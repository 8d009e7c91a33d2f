#pragma once
// The one source of "now": local wall-clock time in whole seconds, together
// with the true instant it stands for. Code asks Clock::current(); tests
// install a ManualClock and move it.

#include "platform/datetime.h"
#include "platform/instant.h"

namespace tollwick {

class Clock {
public:
    virtual ~Clock() = default;
    // Now, as a local date-time and as an instant read at the same moment.
    virtual Moment moment() const = 0;
    DateTime now() const { return moment().local; }
    Instant instant() const { return moment().instant; }

    static const Clock& current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setCurrent(const Clock* clock);
};

class SystemClock final : public Clock {
public:
    Moment moment() const override;
};

// A clock that stands still until told otherwise. Set by local time or by
// instant; it moves on in true seconds, so its local time follows the zone's
// clock changes.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime::fromFields(2000, 1, 1)) { set(start); }
    Moment moment() const override { return now_; }
    void set(DateTime local);
    void setInstant(Instant t) { now_ = {LocalDateTimeOf(t), t}; }
    void advanceSeconds(long long seconds);

private:
    Moment now_;
};

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock) { Clock::setCurrent(&clock); }
    ~ScopedClock() { Clock::setCurrent(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace tollwick
