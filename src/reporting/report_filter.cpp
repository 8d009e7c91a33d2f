/*
 * Decides whether a call's start time belongs in the report. The period is tested first and the
 * optional date range second, both on calendar fields, so the time of day plays no part.
 */
#include "reporting/report_filter.h"

namespace tollwick {
namespace {

// Calendar days compare as year, month, day.
int dayKey(const CalendarFields& f) { return (f.year * 16 + f.month) * 32 + f.day; }

} // namespace

std::string_view ReportPeriodText(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::Today: return "Today";
    case ReportPeriod::ThisWeek: return "This Week";
    case ReportPeriod::ThisMonth: return "This Month";
    case ReportPeriod::AllEntries: break;
    }
    return "All Entries";
}

bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period) {
    if (period == ReportPeriod::AllEntries) return true;
    const auto start = startTime.fields();
    const auto today = now.fields();
    // An invalid current time also fails here, for each period except AllEntries, which has
    // already returned.
    if (!start || !today) return false;
    switch (period) {
    case ReportPeriod::Today:
        return start->day == today->day && start->month == today->month &&
               start->year == today->year;
    case ReportPeriod::ThisWeek:
        // Week numbers start again each year, so the year must match as well.
        return start->year == today->year && startTime.weekOfYear() == now.weekOfYear();
    case ReportPeriod::ThisMonth: return start->month == today->month && start->year == today->year;
    case ReportPeriod::AllEntries: break;
    }
    return true;
}

bool ReportFilter::passes(DateTime startTime, DateTime now) const {
    if (!PassesFilter(startTime, now, period)) return false;
    if (!fromDate && !toDate) return true;
    const auto start = startTime.fields();
    if (!start) return false;
    // The key orders as dates do: 31 January 2024 gives (2024 * 16 + 1) * 32 + 31 = 1036351, and 1
    // February gives 1036353.
    const int day = dayKey(*start);
    if (fromDate) {
        const auto from = fromDate->fields();
        // A bound that is set but has no valid fields rejects the call rather than counting as
        // open.
        if (!from || day < dayKey(*from)) return false;
    }
    if (toDate) {
        const auto to = toDate->fields();
        if (!to || day > dayKey(*to)) return false;
    }
    return true;
}

} // namespace tollwick
