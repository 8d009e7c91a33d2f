#pragma once
// Messages on standard error. Written with stdio rather than the C++ streams:
// a program that includes <iostream> sets up the standard streams and their
// locale at load time, which costs every process of ours half a megabyte of
// library pages.

#include <string_view>

namespace tollwick {

// Writes the text to standard error as it is (no newline added).
void WriteStandardError(std::string_view text);

} // namespace tollwick
