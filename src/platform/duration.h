#pragma once
// Duration text and the current limit-period numbers.

#include <string>

#include "platform/datetime.h"

namespace tollwick {

// "%3d:%02d:%02d" of a span rounded to whole seconds; hours do not wrap at 24.
// A negative span has one leading minus before its hours (" -1:01:00").
std::string FormatDuration(TimeSpan span);

struct PeriodNumbers {
    int month = 0; // 1-12
    int week = 0;  // 0-53, Monday-based ("%W")
};

// Month and week numbers of today by the current clock.
PeriodNumbers GetPeriodNumbers();
// The same numbers of any date.
PeriodNumbers PeriodNumbersOf(DateTime value);

} // namespace tollwick
