#pragma once
// The order of the report's rows.
//
// Date sorts by start time, where ascending lists the most recent call first;
// Call Time sorts by the whole seconds the row shows (a row without a time
// first) and Call Cost by amount, increasing when ascending; the other columns by their texts, byte
// by byte, increasing when ascending. Rows that compare equal keep file order, ascending and
// descending alike, so one choice always gives one order.

#include <cstdint>
#include <vector>

#include "calllog/call_record.h"

namespace tollwick {

// Indexes into the report's record list, one per shown row.
using ReportRows = std::vector<uint32_t>;

// -1 when a starts later than b, +1 when earlier, 0 when equal.
int CompareStartTimes(const CallRecord& a, const CallRecord& b);

// Sorts the rows by a column 0..6; another column puts them in file order.
void SortReportRows(ReportRows& rows, const std::vector<CallRecord>& records, int column,
                    bool ascending);

} // namespace tollwick
