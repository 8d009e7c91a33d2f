#pragma once
// The early warning of a limit: once per call type and limit period, when the
// period's total (with the calls up now) passes a share of the limit.

#include <optional>
#include <string>
#include <string_view>

#include "costing/running_call.h"
#include "platform/datetime.h"

namespace tollwick {

class ConfigStore;

// "WarnPercent" of the general settings: 0 (off) or 50-99.
inline constexpr std::string_view kWarnPercentValue = "WarnPercent";
inline constexpr int kFirstWarnPercent = 50;
inline constexpr int kLastWarnPercent = 99;
// The share stored; anything outside 50-99 is off (0).
int GetWarnPercent(ConfigStore& store);

// "EarlyWarningPeriod" of the schedule: the first day of the period last warned about.
inline constexpr std::string_view kEarlyWarningPeriodValue = "EarlyWarningPeriod";

struct EarlyWarning {
    std::string title;
    std::string text;
};

// The warning due for a priced running call, if any, with the period marked
// as warned about in the store (so it is given once). None when the share
// is off, the call type has no limit, the total has not passed the share,
// the period was warned about already, or the limit itself is passed (its
// own warning comes then; the period is marked all the same).
std::optional<EarlyWarning> TakeEarlyWarning(ConfigStore& store, const RunningCallCost& priced,
                                             int percent, DateTime now);

} // namespace tollwick
