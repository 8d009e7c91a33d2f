#include "reporting/report_history.h"

namespace tollwick {

LogReadResult ReportHistory::load(const std::string& logPath, bool withSegments) {
    std::vector<CallRecord>().swap(records_);
    // The reader sets each call's duration and "Not available" call types.
    return ReadCallLog(logPath, records_, withSegments);
}

ReportRows ReportHistory::filter(const ReportFilter& filter, DateTime now) const {
    ReportRows rows;
    // Nothing to test here, so three records simply give rows 0, 1, 2.
    if (filter.period == ReportPeriod::AllEntries && !filter.fromDate && !filter.toDate) {
        rows.resize(records_.size());
        for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
        return rows;
    }
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (filter.passes(records_[i].startTime, now)) rows.push_back(i);
    return rows;
}

ReportRows ReportRowsFor(const ReportHistory& history, const ReportFilter& filter, DateTime now,
                         int sortColumn, bool ascending) {
    ReportRows rows = history.filter(filter, now);
    SortReportRows(rows, history.records(), sortColumn, ascending);
    return rows;
}

} // namespace tollwick
