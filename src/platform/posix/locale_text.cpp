#include "platform/locale_text.h"

#include <clocale>

namespace tollwick {

void UseUserLocale() { std::setlocale(LC_ALL, ""); }

std::string LocaleTextToUtf8(int, std::string_view text) { return std::string(text); }

} // namespace tollwick
