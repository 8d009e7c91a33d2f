#include "reporting/report_filter.h"

#include "costing/limit_period.h"
#include "costing/rate_schedule.h"

namespace tollwick {
namespace {

// Calendar days compare as year, month, day.
int dayKey(const CalendarFields& f) { return (f.year * 16 + f.month) * 32 + f.day; }

} // namespace

std::string_view ReportPeriodText(ReportPeriod period, int billStartDay) {
    const bool bill = billStartDay != kFirstBillStartDay;
    switch (period) {
    case ReportPeriod::Today: return "Today";
    case ReportPeriod::ThisWeek: return "This Week";
    case ReportPeriod::ThisMonth: return bill ? "This bill" : "This Month";
    case ReportPeriod::AllEntries: break;
    case ReportPeriod::LastMonth: return bill ? "Last bill" : "Last Month";
    case ReportPeriod::Dates: return "Dates...";
    }
    return "All Entries";
}

bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period) {
    if (period == ReportPeriod::AllEntries) return true;
    const auto start = startTime.fields();
    const auto today = now.fields();
    if (!start || !today) return false;
    switch (period) {
    case ReportPeriod::Today:
        return start->day == today->day && start->month == today->month &&
               start->year == today->year;
    case ReportPeriod::ThisWeek:
        return start->year == today->year && startTime.weekOfYear() == now.weekOfYear();
    case ReportPeriod::ThisMonth: return start->month == today->month && start->year == today->year;
    case ReportPeriod::LastMonth: return PassesFilter(startTime, now, period, kFirstBillStartDay);
    case ReportPeriod::AllEntries:
    case ReportPeriod::Dates: break;
    }
    return true;
}

bool PassesFilter(DateTime startTime, DateTime now, ReportPeriod period, int billStartDay) {
    if (period == ReportPeriod::Dates) return startTime.valid();
    if (period != ReportPeriod::LastMonth &&
        (period != ReportPeriod::ThisMonth || billStartDay == kFirstBillStartDay))
        return PassesFilter(startTime, now, period);
    if (!startTime.valid() || !now.valid()) return false;
    const LimitPeriodBounds bill = period == ReportPeriod::ThisMonth
                                       ? LimitPeriodOf(now, kResetMonthly, billStartDay)
                                       : PreviousMonthlyPeriodOf(now, billStartDay);
    if (!bill.start.valid()) return false;
    return !(startTime < bill.start) && startTime < bill.end;
}

bool ReportFilter::passes(DateTime startTime, DateTime now) const {
    if (!PassesFilter(startTime, now, period, billStartDay)) return false;
    if (!fromDate && !toDate) return true;
    const auto start = startTime.fields();
    if (!start) return false;
    const int day = dayKey(*start);
    if (fromDate) {
        const auto from = fromDate->fields();
        if (!from || day < dayKey(*from)) return false;
    }
    if (toDate) {
        const auto to = toDate->fields();
        if (!to || day > dayKey(*to)) return false;
    }
    return true;
}

} // namespace tollwick
