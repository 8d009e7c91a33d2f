#pragma once
// The report's own copy of the call log and the rows it shows.

#include <string>
#include <vector>

#include "calllog/call_record.h"
#include "calllog/log_file.h"
#include "reporting/report_filter.h"
#include "reporting/report_sort.h"

namespace tollwick {

class ReportHistory {
public:
    // Frees the records held and reads the whole log, in file order. A damaged
    // log keeps every whole record, also those after the damage; a missing
    // one holds none. withSegments false reads no cost breakdowns.
    LogReadResult load(const std::string& logPath, bool withSegments = true);

    const std::vector<CallRecord>& records() const { return records_; }
    std::vector<CallRecord>& records() { return records_; }

    // Every record that passes, in file order.
    ReportRows filter(const ReportFilter& filter, DateTime now) const;

private:
    std::vector<CallRecord> records_;
};

// The rows of the report for a filter and an order, as the grid shows them
// after filling and sorting.
ReportRows ReportRowsFor(const ReportHistory& history, const ReportFilter& filter, DateTime now,
                         int sortColumn, bool ascending);

} // namespace tollwick
