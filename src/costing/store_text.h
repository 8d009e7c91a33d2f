#pragma once
// The text forms of schedule values in the store. Always with a point as
// decimal mark, whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace tollwick {

// "%f": fixed point, six decimals (0.05 is "0.050000").
std::string AmountStoreText(float amount);
// The leading decimal number of the text; 0 when it does not begin with one.
float ReadAmountStoreText(std::string_view text);

// "%08lX" of a packed time range.
std::string RangeStoreText(uint32_t packed);
// Base-16 value of the leading hexadecimal digits (none gives 0); an empty
// text reads as 1.
uint32_t ReadRangeStoreText(std::string_view text);

// "%d %d %d %d": whole days, hours (0-23), minutes, seconds.
std::string HoursStoreText(TimeSpan span);
// Four whitespace-separated decimal integers; missing ones count as 0.
TimeSpan ReadHoursStoreText(std::string_view text);

} // namespace tollwick
