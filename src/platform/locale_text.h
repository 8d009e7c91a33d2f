#pragma once
// The C library's locale: choosing the user's, and its texts (localeconv,
// strftime) in UTF-8.

#include <ctime>
#include <string>
#include <string_view>

namespace tollwick {

// setlocale(LC_ALL, "") as a program starts. On Windows, where the C
// library reads no locale variables, LC_ALL (or, without it, LANG) set to
// "C" or "POSIX" still chooses the C locale, so that a script gets the same
// bytes from the tools on every system.
void UseUserLocale();

// A text of the locale of a category in UTF-8. POSIX: our locales are UTF-8
// ones and the text is as given; Windows: converted from the locale's code
// page.
std::string LocaleTextToUtf8(int category, std::string_view text);

// strftime under LC_TIME, in UTF-8, for any year from 100 to 9999 (Windows'
// strftime refuses years before 1900).
std::string FormatTimeText(const char* format, const std::tm& tm);

} // namespace tollwick
