#include "platform/duration.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/clock.h"

namespace tollwick {
namespace {
constexpr double kHalfSecond = 5.787037037037037e-6; // half a second in days

double fractionalPart(double x) { return x - std::trunc(x); }
} // namespace

std::string FormatDuration(TimeSpan span) {
    // A negative span is its length with one leading minus (" -0:39:00").
    const bool negative = span.days < 0 && span.totalSecondsRounded() != 0;
    const double d = negative ? -span.days : span.days;
    const int hours = static_cast<int>(d * 24 + kHalfSecond);
    int minutes = static_cast<int>((fractionalPart(d * 24) + kHalfSecond) * 60);
    if (minutes >= 60) minutes -= 60;
    int seconds = static_cast<int>((fractionalPart(d * 1440) + kHalfSecond) * 60);
    if (seconds >= 60) seconds -= 60;
    char hoursText[24];
    if (minutes < 0 || seconds < 0) {
        // Only spans no call has (not numbers, or beyond an int of hours) get here.
        std::snprintf(hoursText, sizeof hoursText, negative ? "-%d" : "%d", hours);
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%3s:%02d:%02d", hoursText, minutes, seconds);
        return buffer;
    }
    // "%3s:%02d:%02d" of "%d" or "-%d" hours, made by hand: this is in every
    // row of a report.
    char* p = hoursText;
    if (negative) *p++ = '-';
    p = std::to_chars(p, hoursText + sizeof hoursText, hours).ptr;
    const auto length = static_cast<size_t>(p - hoursText);
    std::string text(length < 3 ? 3 - length : 0, ' ');
    text.append(hoursText, length);
    const char rest[] = {
        ':', static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10),
        ':', static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
    text.append(rest, sizeof rest);
    return text;
}

PeriodNumbers PeriodNumbersOf(DateTime value) {
    const auto f = value.fields();
    // Month 0 marks a date that is not valid; week 0 alone does not, since early January can have
    // it.
    if (!f) return {};
    return {f->month, value.weekOfYear()};
}

PeriodNumbers GetPeriodNumbers() { return PeriodNumbersOf(Clock::current().now()); }

} // namespace tollwick
