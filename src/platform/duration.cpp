/*
 * Splits a span into hours, minutes and seconds for display, and derives month and week numbers
 * from a date's calendar fields.
 */
#include "platform/duration.h"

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
    // The small addition lifts a product that falls a hair short of a whole number. One hour
    // stored slightly low still gives 1 here; minutes and seconds then come to 60 and are set to
    // 0, as the larger unit has already been carried.
    const int hours = static_cast<int>(d * 24 + kHalfSecond);
    int minutes = static_cast<int>((fractionalPart(d * 24) + kHalfSecond) * 60);
    if (minutes >= 60) minutes -= 60;
    int seconds = static_cast<int>((fractionalPart(d * 1440) + kHalfSecond) * 60);
    if (seconds >= 60) seconds -= 60;
    char hoursText[24];
    std::snprintf(hoursText, sizeof hoursText, negative ? "-%d" : "%d", hours);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%3s:%02d:%02d", hoursText, minutes, seconds);
    return buffer;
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
