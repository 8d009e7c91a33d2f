#pragma once
// Conversions between the encodings a registry export file may use and the
// UTF-8 that the store keeps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tollwick {

bool IsValidUtf8(std::string_view bytes);
// Only seven-bit characters: valid UTF-8 and Windows-1252 alike.
bool IsAscii(std::string_view bytes);
// Little-endian UTF-16 (an odd last byte is dropped, lone surrogates become U+FFFD).
std::string Utf16LeToUtf8(std::string_view bytes);
// Windows-1252, the "ANSI" code page of English and Western European systems.
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
std::string AnsiOrUtf8ToUtf8(std::string_view bytes);
// Little-endian UTF-16 of UTF-8 text (text that is not UTF-8 is taken as Windows-1252).
std::string Utf8ToUtf16Le(std::string_view text);

// The value of a hexadecimal digit (either letter case), or -1.
int HexDigitValue(char c);
// 1 to 8 hexadecimal digits, as a dword's data is written; nothing for anything else.
std::optional<uint32_t> ParseHexNumber(std::string_view digits);

} // namespace tollwick
