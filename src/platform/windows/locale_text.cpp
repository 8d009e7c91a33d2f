#include "platform/locale_text.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

bool NamesCLocale(const char* value) {
    return value && (std::strcmp(value, "C") == 0 || std::strcmp(value, "POSIX") == 0);
}

// The code page of a locale name such as "English_United Kingdom.1252";
// 0 for the C locale or a name without one.
UINT CodePageOf(const char* name) {
    if (!name) return 0;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return 0;
    return static_cast<UINT>(std::strtoul(dot + 1, nullptr, 10));
}

} // namespace

void UseUserLocale() {
    const char* all = std::getenv("LC_ALL");
    const char* chosen = all && *all ? all : std::getenv("LANG");
    std::setlocale(LC_ALL, NamesCLocale(chosen) ? "C" : "");
}

std::string LocaleTextToUtf8(int category, std::string_view text) {
    const UINT codePage = CodePageOf(std::setlocale(category, nullptr));
    if (text.empty() || codePage == 0 || codePage == CP_UTF8) return std::string(text);
    const int length =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::string(text);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return win::Utf8(wide);
}

std::string FormatTimeText(const char* format, const std::tm& tm) {
    // A year before 1900 is formatted as the year 400 years on, whose
    // calendar is the same (two-digit years too); its four digits are then
    // put back.
    std::tm shifted = tm;
    int shift = 0;
    while (shifted.tm_year < 0) {
        shifted.tm_year += 400;
        shift += 400;
    }
    char buffer[256];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &shifted);
    std::string text(buffer, n);
    if (shift) {
        const std::string wrong = std::to_string(shifted.tm_year + 1900);
        std::string right = std::to_string(tm.tm_year + 1900);
        for (size_t at = 0; (at = text.find(wrong, at)) != std::string::npos; at += right.size())
            text.replace(at, wrong.size(), right);
    }
    return LocaleTextToUtf8(LC_TIME, text);
}

} // namespace tollwick
