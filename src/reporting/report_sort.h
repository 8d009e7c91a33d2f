#pragma once
// The order of the report's rows.
//
// Date sorts by start time, where ascending lists the most recent call first;
// Call Time sorts by the whole seconds the row shows (a row without a time
// first) and Call Cost by amount, increasing when ascending; the other columns by their texts, byte
// by byte, increasing when ascending. Rows that compare equal keep file order, ascending and
// descending alike, so one choice always gives one order.

#include <cstdint>
#include <memory>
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

// The same order made one record at a time, for rows whose records are not
// kept: each is added with its index into the log's records (ties go by it).
class ReportSortKeys {
public:
    // column 0..6; another one orders by index alone.
    explicit ReportSortKeys(int column);
    ~ReportSortKeys();
    ReportSortKeys(const ReportSortKeys&) = delete;
    ReportSortKeys& operator=(const ReportSortKeys&) = delete;

    void reserve(size_t rows) { keyed_.reserve(rows); }
    void add(const CallRecord& record, uint32_t index);
    // The indexes added, in the report's order.
    ReportRows order(bool ascending);

private:
    struct Texts;
    struct KeyedRow {
        uint64_t key;
        uint32_t index;
    };
    int column_;
    std::vector<KeyedRow> keyed_;
    std::unique_ptr<Texts> texts_; // a text column's distinct texts
};

} // namespace tollwick
