#pragma once
// The one source of "now": local wall-clock time in whole seconds. Code asks
// Clock::current(); tests install a ManualClock and move it.

#include "platform/datetime.h"

namespace tollwick {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;

    static const Clock& current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setCurrent(const Clock* clock);
};

class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

// A clock that stands still until told otherwise.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime::fromFields(2000, 1, 1)) : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime value) { now_ = value; }
    void advanceSeconds(long long seconds) { now_ = now_ + TimeSpan::fromSeconds(seconds); }

private:
    DateTime now_;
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
