#pragma once
// Reading a number as the C locale writes it, whatever locale the process
// runs under.

#include <string>

namespace tollwick {

// strtod in the C locale: the value of the longest number at the start of
// the text (HUGE_VAL beyond the range of double, 0 below it), 0 when there
// is none.
double ParseCLocaleDouble(const std::string& text);

} // namespace tollwick
