/*
 * Builds display strings from plain values. The functions share no state and can be called in any
 * order. Only ASCII letters change case, so bytes of multi-byte UTF-8 characters pass through
 * untouched.
 */
#include "ui/main_window/connection_status_texts.h"

#include <cstdio>

namespace tollwick {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string StatusCaption(const std::string& entryName) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < entryName.size(); ++i) {
        if (IsContinuationByte(entryName[i])) continue;
        // The test runs before the count, so a name of exactly 40 characters comes back whole. A
        // 41st character triggers the cut at its lead byte.
        if (characters == kStatusCaptionLength) return entryName.substr(0, i) + "...";
        ++characters;
    }
    return entryName;
}

std::string DeviceTypeText(const std::string& deviceType) {
    std::string text = deviceType;
    for (char& c : text) c = AsciiLower(c);
    if (!text.empty()) text[0] = AsciiUpper(text[0]);
    return text;
}

std::string HoursLimitText(TimeSpan limit) {
    char buffer[32];
    // The small addend lifts a product such as 4.9999999 past 5 before the cast cuts it; 5.5 hours
    // still gives 5.
    std::snprintf(buffer, sizeof buffer, "%d",
                  static_cast<int>(limit.days * 24.0 + 1.0 / 172800.0));
    return buffer;
}

std::string PeriodTotalLabelText(int limitType) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer,
                  "Estimated total %s for limit period:", limitType == 1 ? "hours" : "cost");
    return buffer;
}

std::string LimitLabelText(int limitType) {
    return limitType == 1 ? "Limit Hours:" : "Limit Cost:";
}

} // namespace tollwick
