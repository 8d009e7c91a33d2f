#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/locale_text.h"

namespace tollwick {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr long long kEpochFromCivil = -25569; // 1899-12-30 counted from 1970-01-01
constexpr double kMinDay = -657434.0;         // 1 January 100
constexpr double kEndDay = 2958466.0;         // 1 January 10000

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With months counted from March, (153 * month + 2) / 5 is the number of days before the
    // month: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 days lie between 1 March of year 0 and
    // 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. Day 1460, the first leap day of
    // the era, gives 1459 / 365 = 3 and so stays in year 3; plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The OLE form as a straight count of days (before the epoch the fraction
// runs forwards from the day's midnight, so -1.25 is -0.75 on this line).
double toLinear(double ole) {
    const double day = std::trunc(ole);
    return day + std::fabs(ole - day);
}

double fromLinear(double linear) {
    const double day = std::floor(linear);
    const double frac = linear - day;
    // Before the epoch the fraction is subtracted from the day: -0.75 has floor -1 and fraction
    // 0.25, which gives -1.25.
    return day < 0 && frac > 0 ? day - frac : linear;
}

// Whole seconds since the epoch on the straight line.
long long linearSeconds(double ole) { return std::llround(toLinear(ole) * kSecondsPerDay); }

DateTime fromLinearSeconds(long long seconds) {
    // Division rounds down, not towards zero, so the time within the day is never negative: -1
    // second is day -1 with 86399 seconds in it.
    const long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long inDay = seconds - day * 86400;
    return DateTime::fromDate(fromLinear(static_cast<double>(day) + inDay / kSecondsPerDay));
}

bool inRange(double ole) {
    if (!std::isfinite(ole)) return false;
    const double linear = toLinear(ole);
    // The last half second of 9999 is refused, because rounding to whole seconds would carry it
    // into year 10000.
    return linear >= kMinDay && linear < kEndDay - 0.5 / kSecondsPerDay;
}

} // namespace

TimeSpan TimeSpan::fromSeconds(long long seconds) { return {seconds / kSecondsPerDay}; }

TimeSpan TimeSpan::fromParts(long long days, int hours, int minutes, int seconds) {
    return fromSeconds(days * 86400 + hours * 3600LL + minutes * 60LL + seconds);
}

long long TimeSpan::totalSecondsTruncated() const {
    // A span built from whole seconds may come back a hair short of them.
    const double s = days * kSecondsPerDay;
    const double nearest = std::round(s);
    if (std::fabs(s - nearest) < 1e-6) return static_cast<long long>(nearest);
    return static_cast<long long>(std::trunc(s));
}

long long TimeSpan::totalSecondsRounded() const { return std::llround(days * kSecondsPerDay); }

static DateTimeStatus combine(DateTimeStatus a, DateTimeStatus b) {
    // The first status that is not Valid wins, so with Null and Invalid the left operand decides.
    if (a == DateTimeStatus::Valid) return b;
    return a;
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    return {days + other.days, combine(status, other.status)};
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    return {days - other.days, combine(status, other.status)};
}

DateTime DateTime::fromDate(double oleDate) {
    return {oleDate, inRange(oleDate) ? DateTimeStatus::Valid : DateTimeStatus::Invalid};
}

DateTime DateTime::fromFields(int year, int month, int day, int hour, int minute, int second) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return invalid();
    const long long days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kEpochFromCivil;
    return fromLinearSeconds(days * 86400 + hour * 3600LL + minute * 60LL + second);
}

std::optional<CalendarFields> DateTime::fields() const {
    // The range is checked again because the members are public: a date can be set with status
    // Valid without passing through fromDate.
    if (!valid() || !inRange(date)) return std::nullopt;
    const long long seconds = linearSeconds(date);
    const long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long inDay = seconds - day * 86400;
    CalendarFields f;
    const long long civil = day + kEpochFromCivil;
    civilFromDays(civil, f.year, f.month, f.day);
    f.hour = static_cast<int>(inDay / 3600);
    f.minute = static_cast<int>(inDay / 60 % 60);
    f.second = static_cast<int>(inDay % 60);
    // 1970-01-01 was a Thursday, so day 0 gives 3 with Monday as 0. Adding 7 before the second
    // remainder keeps earlier days from giving a negative weekday.
    f.weekday = static_cast<int>(((civil + 3) % 7 + 7) % 7);
    f.dayOfYear = static_cast<int>(civil - daysFromCivil(f.year, 1, 1)) + 1;
    return f;
}

int DateTime::weekOfYear() const {
    const auto f = fields();
    if (!f) return -1;
    // Counts the Mondays up to and including this day. 1 January gives (0 + 7 - 0) / 7 = 1 on a
    // Monday, but (0 + 7 - 6) / 7 = 0 on a Sunday.
    return (f->dayOfYear - 1 + 7 - f->weekday) / 7;
}

DateTime DateTime::operator+(TimeSpan span) const {
    // The date is kept unchanged and only the status passes on, the date's own before the span's.
    if (!valid() || !span.valid()) return {date, valid() ? span.status : status};
    return DateTime::fromDate(fromLinear(toLinear(date) + span.days));
}

DateTime DateTime::operator-(TimeSpan span) const {
    return *this + TimeSpan{-span.days, span.status};
}

TimeSpan DateTime::operator-(DateTime other) const {
    return {toLinear(date) - toLinear(other.date), combine(status, other.status)};
}

bool DateTime::operator<(const DateTime& other) const {
    // Status plays no part in the order: invalid() and null() both hold 0.0 and sort as midnight
    // on 30 December 1899.
    return toLinear(date) < toLinear(other.date);
}

std::string FormatDateTime(DateTime value, const char* format) {
    const auto f = value.fields();
    if (!f) return {};
    std::tm tm{};
    tm.tm_year = f->year - 1900;
    tm.tm_mon = f->month - 1;
    tm.tm_mday = f->day;
    tm.tm_hour = f->hour;
    tm.tm_min = f->minute;
    tm.tm_sec = f->second;
    tm.tm_wday = (f->weekday + 1) % 7;
    tm.tm_yday = f->dayOfYear - 1;
    tm.tm_isdst = -1;
    return FormatTimeText(format, tm);
}

std::string DateTimeText(DateTime value) {
    const auto f = value.fields();
    if (!f) return {};
    const bool midnight = f->hour == 0 && f->minute == 0 && f->second == 0;
    return FormatDateTime(value, midnight ? "%x" : "%x %X");
}

std::optional<long long> WallSeconds(DateTime value) {
    if (!value.valid() || !inRange(value.date)) return std::nullopt;
    // kEpochFromCivil is negative, so adding it moves the zero point forward to 1970: OLE day
    // 25569 gives 0.
    return linearSeconds(value.date) + kEpochFromCivil * 86400;
}

DateTime DateTimeOfWallSeconds(long long seconds) {
    return fromLinearSeconds(seconds - kEpochFromCivil * 86400);
}

std::string IsoDateTimeText(DateTime value) {
    const auto f = value.fields();
    if (!f) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", f->year, f->month, f->day,
                  f->hour, f->minute, f->second);
    return buffer;
}

std::optional<DateTime> ParseIsoDateTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const int n =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    // Trailing text after the seconds fills tail and makes n 7, which is refused, as is a time
    // with parts missing. After a bare date nothing reaches tail, so the length check below
    // catches extra characters.
    if (n != 3 && n != 6) return std::nullopt;
    if (n == 3 && text.size() != 10) return std::nullopt;
    const DateTime result = DateTime::fromFields(y, mo, d, h, mi, s);
    if (!result.valid()) return std::nullopt;
    return result;
}

} // namespace tollwick
