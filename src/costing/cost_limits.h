#pragma once
// The start-up restart of limit totals whose period has changed. The totals
// themselves and the limit tests are operations of RateSchedule.

#include <string>
#include <string_view>
#include <vector>

#include "platform/duration.h"

namespace tollwick {

class ConfigStore;

// For each call type key in turn: load its schedule and, when it has a limit
// whose period number differs from its last reset value, restart its totals
// in that period.
void CheckLimitPeriods(ConfigStore& store, std::string_view phoneLineKey,
                       const std::vector<std::string>& callTypeKeys, PeriodNumbers periods);

// The same over the current phone line's call types (the standard ones, then
// the other call types in use) and today's period numbers.
void CheckLimitPeriods(ConfigStore& store);

} // namespace tollwick
