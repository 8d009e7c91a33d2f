#pragma once
// UTF-8 and the UTF-16 of the Windows W functions.

#include <string>
#include <string_view>

namespace tollwick {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

} // namespace tollwick
