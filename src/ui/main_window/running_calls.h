#pragma once
// The calls up now, as the pricing takes them, and what their limits come to.

#include <string>
#include <vector>

#include "costing/running_call.h"

namespace tollwick {

class CTollwickApp;

// Every active connection in the application's slots; the names point into
// the monitor's entries and hold until its next poll.
std::vector<RunningCall> RunningCallsOf(CTollwickApp& app);

// The tray tip's note of the limit that the calls up now pass first ("limit
// at 21:42", "limit passed"); empty when none is passed this period.
std::string FirstLimitTip(CTollwickApp& app, ScheduleSource& schedules);

} // namespace tollwick
