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

} // namespace tollwick
