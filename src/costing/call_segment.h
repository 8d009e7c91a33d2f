#pragma once
// One stretch of a call during which one rate band applied.

#include <cstdint>

#include "platform/datetime.h"

namespace tollwick {

struct CallSegment {
    TimeSpan duration; // whole seconds
    float cost = 0.0f; // currency units
    uint8_t band = 0;  // RateBand
};

} // namespace tollwick
