/*
 * Converts amounts, packed time ranges and time spans to and from the text kept in the store. The
 * readers accept damaged text: they skip leading space, stop at the first character that does not
 * fit, and fall back to fixed values or bounds instead of failing.
 */
#include "costing/store_text.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/c_number.h"
#include "store/text_encoding.h"

namespace tollwick {
namespace {

// The cast is needed because std::isspace is undefined for negative char values.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view skipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

} // namespace

// Fixed notation with six decimals, whatever the locale: 0.05 becomes "0.050000". The largest
// float has 39 digits before the point, so the buffer is long enough.
std::string AmountStoreText(float amount) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer,
                                         static_cast<double>(amount), std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    return std::string(buffer, end);
}

float ReadAmountStoreText(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Rules out a second sign and words such as "inf" and "nan", which from_chars would accept.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return 0.0f;
    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond double: the C library tells overflow (HUGE_VAL) from underflow.
        value = std::fabs(ParseCLocaleDouble(std::string(text)));
    } else if (ec != std::errc()) {
        return 0.0f;
    }
    // Keep the conversion to float defined.
    constexpr double kMax = std::numeric_limits<float>::max();
    // "1e39" fits a double but not a float, so it reads as the largest float.
    if (value > kMax) value = kMax;
    const float result = static_cast<float>(value);
    return negative ? -result : result;
}

std::string RangeStoreText(uint32_t packed) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08" PRIX32, packed);
    return buffer;
}

uint32_t ReadRangeStoreText(std::string_view text) {
    // Empty text gives 1, whereas text of spaces alone goes on and gives 0.
    if (text.empty()) return 1;
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The prefix is dropped only when a hex digit follows; otherwise parsing stops at the x and
    // gives 0.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        HexDigitValue(text[2]) >= 0)
        text.remove_prefix(2);
    uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) break;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu; // saturates like strtoul
    }
    const auto result = static_cast<uint32_t>(value);
    // Negation wraps modulo 2^32, so "-1" reads as 0xFFFFFFFF.
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

// Writes days, hours, minutes and seconds: 93784 seconds become "1 2 3 4". A negative span carries
// the sign on each part, so that the reader's plain sum restores it.
std::string HoursStoreText(TimeSpan span) {
    long long total = span.totalSecondsRounded();
    const bool negative = total < 0;
    if (negative) total = -total;
    long long days = total / 86400;
    long long hours = total / 3600 % 24;
    long long minutes = total / 60 % 60;
    long long seconds = total % 60;
    if (negative) {
        days = -days;
        hours = -hours;
        minutes = -minutes;
        seconds = -seconds;
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%lld %lld %lld %lld", days, hours, minutes, seconds);
    return buffer;
}

TimeSpan ReadHoursStoreText(std::string_view text) {
    long long parts[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (long long& part : parts) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == '+') ++pos;
        const char* first = text.data() + pos;
        const char* last = text.data() + text.size();
        long long value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        // The parts not reached stay zero, so "5" alone reads as five days.
        if (ec != std::errc()) break;
        // Bounded so the sum below cannot overflow.
        constexpr long long kLimit = 1000000000LL;
        part = value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
        pos = static_cast<size_t>(ptr - text.data());
    }
    // Parts need not be in their usual range: "0 30 0 0" is 30 hours.
    return TimeSpan::fromSeconds(parts[0] * 86400 + parts[1] * 3600 + parts[2] * 60 + parts[3]);
}

} // namespace tollwick
