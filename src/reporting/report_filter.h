#pragma once
// Which calls the report shows: the Display period and an optional date range.

#include <optional>
#include <string_view>

#include "platform/datetime.h"

namespace tollwick {

// The Display box choices, in the box's order.
enum class ReportPeriod { Today = 0, ThisWeek = 1, ThisMonth = 2, AllEntries = 3 };
inline constexpr int kReportPeriodCount = 4;

// "Today", "This Week", "This Month", "All Entries".
std::string_view ReportPeriodText(ReportPeriod period);

// The period test by the start time's local calendar fields. Weeks are
// Monday-based "%W" weeks of the same year, so they never run across New Year.
// A start time that is not valid passes only AllEntries.
bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period);

// A call passes when it passes the period and its start date lies within
// [from, to] (whole days, both ends included, either end open).
struct ReportFilter {
    ReportPeriod period = ReportPeriod::AllEntries;
    std::optional<DateTime> fromDate; // midnight of the first day
    std::optional<DateTime> toDate;   // midnight of the last day

    bool passes(DateTime startTime, DateTime now) const;
};

} // namespace tollwick
