#pragma once
// Texts of the Connection Status dialog that need no window.

#include <string>

#include "platform/datetime.h"

namespace tollwick {

inline constexpr std::size_t kStatusCaptionLength = 40;

// The entry name as the window caption: longer names are cut to their first
// 40 characters followed by "...". Counts characters, not bytes, so a cut
// never splits a UTF-8 sequence.
std::string StatusCaption(const std::string& entryName);

// A device type in lower case with its first letter in capitals ("MODEM" is
// shown as "Modem").
std::string DeviceTypeText(const std::string& deviceType);

// An hours limit as whole hours ("%d" of the span in hours, cut).
std::string HoursLimitText(TimeSpan limit);

// "Estimated total hours for limit period:" or "... cost ...", and the limit
// label beside the limit value, by limit type (1 hours, 2 cost).
std::string PeriodTotalLabelText(int limitType);
std::string LimitLabelText(int limitType);

} // namespace tollwick
