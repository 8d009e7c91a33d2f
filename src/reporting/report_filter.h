#pragma once
// Which calls the report shows: the Display period and an optional date range.

#include <optional>
#include <string_view>

#include "platform/datetime.h"

namespace tollwick {

// The Display box choices, in the box's order: the four stored periods, then
// the month before this one and a range of dates (the filter's from and to).
enum class ReportPeriod {
    Today = 0,
    ThisWeek = 1,
    ThisMonth = 2,
    AllEntries = 3,
    LastMonth = 4,
    Dates = 5
};
inline constexpr int kReportPeriodCount = 4;
inline constexpr int kReportDisplayCount = 6;

// "Today", "This Week", "This Month", "All Entries", "Last Month", "Dates...".
// With a bill start day other than 1 the months are bills: "This bill",
// "Last bill".
std::string_view ReportPeriodText(ReportPeriod period, int billStartDay = 1);

// The period test by the start time's local calendar fields. Weeks are
// Monday-based "%W" weeks of the same year, so they never run across New Year.
// A start time that is not valid passes only AllEntries.
bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period);
// The same with this month and last month as the bills that start on the
// phone line's bill start day (1: the calendar months, as above). Dates passes
// every valid start time (the range is the filter's).
bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period, int billStartDay);

// A call passes when it passes the period and its start date lies within
// [from, to] (whole days, both ends included, either end open).
struct ReportFilter {
    ReportPeriod period = ReportPeriod::AllEntries;
    std::optional<DateTime> fromDate; // midnight of the first day
    std::optional<DateTime> toDate;   // midnight of the last day
    int billStartDay = 1;             // of the current phone line

    bool passes(DateTime startTime, DateTime now) const;
};

} // namespace tollwick
