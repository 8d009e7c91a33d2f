#pragma once
// Text on standard output, written with stdio for the reason given in
// standard_error.h.

#include <string_view>

namespace tollwick {

// Writes the text and flushes it; false when not all of it got there (a full
// disk, a closed pipe), with errno saying why.
bool WriteStandardOutput(std::string_view text);

} // namespace tollwick
