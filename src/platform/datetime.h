#pragma once
// Date-time and time-span values in the OLE Automation form: a double counting
// days since midnight, 30 December 1899 (the fraction is the time of day, local
// wall-clock time), with a status word. Valid dates run from 1 January 100 to
// 31 December 9999. Before the epoch the integer part counts days backwards and
// the fraction still counts forwards from that day's midnight (-1.25 is
// 29 December 1899, 06:00).

#include <cstdint>
#include <optional>
#include <string>

namespace tollwick {

enum class DateTimeStatus : int32_t { Valid = 0, Invalid = 1, Null = 2 };

struct CalendarFields {
    int year = 1899;
    int month = 12; // 1-12
    int day = 30;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;   // Monday 0 ... Sunday 6 (ignored on input)
    int dayOfYear = 0; // 1-366 (ignored on input)
};

struct TimeSpan {
    double days = 0.0;
    DateTimeStatus status = DateTimeStatus::Valid;

    static TimeSpan fromSeconds(long long seconds);
    static TimeSpan fromParts(long long days, int hours, int minutes, int seconds);
    bool valid() const { return status == DateTimeStatus::Valid; }
    // Whole seconds, cut towards zero / to the nearest second.
    long long totalSecondsTruncated() const;
    long long totalSecondsRounded() const;

    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    bool operator==(const TimeSpan&) const = default;
};

struct DateTime {
    double date = 0.0;
    DateTimeStatus status = DateTimeStatus::Valid;

    static DateTime fromDate(double oleDate);
    // Status Invalid when a field is out of range or the date outside 100-9999.
    static DateTime fromFields(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0);
    static DateTime invalid() { return {0.0, DateTimeStatus::Invalid}; }
    static DateTime null() { return {0.0, DateTimeStatus::Null}; }

    bool valid() const { return status == DateTimeStatus::Valid; }
    // Calendar fields rounded to the nearest second; nothing when not valid.
    std::optional<CalendarFields> fields() const;

    // Week of the year with Monday as the first day, January days before the
    // first Monday in week 0 (strftime "%W"); -1 when not valid.
    int weekOfYear() const;

    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const;
    TimeSpan operator-(DateTime other) const;
    bool operator<(const DateTime& other) const;
    bool operator==(const DateTime&) const = default;
};

// The locale's text of a date-time (strftime "%x %X" under LC_TIME), the date
// alone when the time is exactly midnight; empty when not valid.
std::string DateTimeText(DateTime value);
// strftime of the date-time under LC_TIME; empty when not valid.
std::string FormatDateTime(DateTime value, const char* format);

// The wall-clock reading of a date-time as seconds since 1970-01-01 00:00 on
// the same clock (no zone applied); nothing when not valid.
std::optional<long long> WallSeconds(DateTime value);
// The date-time of such a reading.
DateTime DateTimeOfWallSeconds(long long seconds);

// "YYYY-MM-DD HH:MM:SS"; empty when not valid.
std::string IsoDateTimeText(DateTime value);
// Reads "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD"); nothing when unreadable.
std::optional<DateTime> ParseIsoDateTime(const std::string& text);

} // namespace tollwick
