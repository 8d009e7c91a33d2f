#pragma once
// The colour of each rate band on the timetable and the cost chart: one
// setting for the whole program, each colour 0x00BBGGRR.

#include <array>
#include <cstdint>

namespace tollwick {

class ConfigStore;

using KeyColours = std::array<uint32_t, 4>; // indexed by RateBand

// Red, yellow, white and black for Peak, Off-Peak, Weekend and Other.
inline constexpr KeyColours kDefaultKeyColours = {0x000000FF, 0x0000FFFF, 0x00FFFFFF, 0x00000000};

// "Colour1" to "Colour4" of the section "KeyColours\".
KeyColours LoadKeyColours(ConfigStore& store);
void SaveKeyColours(ConfigStore& store, const KeyColours& colours);

} // namespace tollwick
