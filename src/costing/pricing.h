#pragma once
// The charge of a length of call time at a per-minute rate.

namespace tollwick {

// The largest per-minute rate (either sign) at which every call the dates
// allow (about 9900 years) still costs a finite amount.
inline constexpr float kMaxRatePerMinute = 6.0e28f;

// (hours * 60 + minutes + seconds / 60) * rate, rounded to a 32-bit float.
float CostOfLength(long long seconds, float ratePerMinute);

} // namespace tollwick
