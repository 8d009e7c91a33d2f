#pragma once
// The charge of a length of call time at a per-minute rate.

namespace tollwick {

// (hours * 60 + minutes + seconds / 60) * rate, rounded to a 32-bit float.
float CostOfLength(long long seconds, float ratePerMinute);

} // namespace tollwick
