/*
 * Parses a number by the C locale's rules, whatever locale the process has set.
 */
#include "platform/c_number.h"

#include <cstdlib>
#include <locale.h>

namespace tollwick {

double ParseCLocaleDouble(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace tollwick
