#pragma once
// Totals of the report's rows, and the rows summed by group: one line per
// day, week, month, phone entry, number, line or call type.

#include <string>
#include <string_view>
#include <vector>

#include "costing/currency.h"
#include "reporting/report_history.h"

namespace tollwick {

struct ReportTotals {
    std::size_t count = 0;
    TimeSpan time;
    double cost = 0.0;
};

ReportTotals SumRows(const ReportHistory& history, const ReportRows& rows);

// "3 calls, total time 1:02:03, total cost £1.23" ("1 call", "0 calls").
std::string ReportTotalsText(const ReportTotals& totals, const MonetaryConventions& conventions);

enum class SummaryGroup { Day, Week, Month, Entry, Number, Line, Type };

// "day", "week", ... "type"; false when the text names none.
bool ParseSummaryGroup(std::string_view text, SummaryGroup& group);

struct SummaryRow {
    std::string group; // "2026-12-14", "2026-W50", "2026-12", or the logged text
    ReportTotals totals;
};

// One row per group of the rows given, sorted by the group's text (dates
// sort by date), each with the count, time and cost of its calls.
std::vector<SummaryRow> SummariseRows(const ReportHistory& history, const ReportRows& rows,
                                      SummaryGroup group);

} // namespace tollwick
