/*
 * Sets the process's locale from its environment, which the time formatting then follows.
 */
#include "platform/locale_text.h"

#include <clocale>

namespace tollwick {

void UseUserLocale() { std::setlocale(LC_ALL, ""); }

std::string LocaleTextToUtf8(int, std::string_view text) { return std::string(text); }

std::string FormatTimeText(const char* format, const std::tm& tm) {
    char buffer[256];
    // n is 0 when the text and its terminator need more than 256 bytes; the result is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

} // namespace tollwick
