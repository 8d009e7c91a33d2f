/*
 * Parses numbers by the C locale's rules, whatever locale the program has set.
 */
#include "platform/c_number.h"

#include <cstdlib>
#include <locale.h>

namespace tollwick {

double ParseCLocaleDouble(const std::string& text) {
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace tollwick
