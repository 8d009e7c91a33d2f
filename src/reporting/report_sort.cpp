#include "reporting/report_sort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "reporting/report_cells.h"

namespace tollwick {
namespace {

// A number every other one compares with: a damaged log's NaN sorts lowest.
double orderable(double value) {
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// Days from the epoch on a straight line (the stored form counts days before
// 1899 backwards).
double linearDays(DateTime value) { return orderable((value - DateTime::fromDate(0.0)).days); }

std::string_view callTypeText(const CallRecord& r) {
    return r.callType.empty() ? kCallTypeNotAvailable : std::string_view(r.callType);
}

// -1, 0 or +1 of the column's key, ascending sense.
int compareKeys(const CallRecord& a, const CallRecord& b, ReportColumn column) {
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const auto text = [](std::string_view x, std::string_view y) {
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    switch (column) {
    case ReportColumn::Date: return CompareStartTimes(a, b);
    case ReportColumn::PhoneEntry: return text(a.entryName, b.entryName);
    case ReportColumn::PhoneNo: return text(a.phoneNumber, b.phoneNumber);
    case ReportColumn::PhoneLine: return text(a.phoneLine, b.phoneLine);
    case ReportColumn::CallType: return text(callTypeText(a), callTypeText(b));
    case ReportColumn::CallTime: {
        // By the whole seconds the row shows, so that calls of one length are
        // equal (their raw spans differ in the last bits); a row that shows no
        // time sorts lowest.
        const std::optional<long long> x = ShownSeconds(a.duration);
        const std::optional<long long> y = ShownSeconds(b.duration);
        if (!x || !y) return sign(x.has_value(), y.has_value());
        return sign(*x, *y);
    }
    case ReportColumn::CallCost: return sign(orderable(a.cost), orderable(b.cost));
    }
    return 0;
}

} // namespace

int CompareStartTimes(const CallRecord& a, const CallRecord& b) {
    const double x = linearDays(a.startTime);
    const double y = linearDays(b.startTime);
    if (x > y) return -1;
    if (x < y) return 1;
    return 0;
}

void SortReportRows(ReportRows& rows, const std::vector<CallRecord>& records, int column,
                    bool ascending) {
    if (column < 0 || column >= kReportColumnCount) {
        std::sort(rows.begin(), rows.end());
        return;
    }
    const auto col = static_cast<ReportColumn>(column);
    // Descending turns the keys round, not the rows: rows with equal keys
    // stay in file order both ways.
    const int sense = ascending ? 1 : -1;
    std::sort(rows.begin(), rows.end(), [&](uint32_t x, uint32_t y) {
        const int c = sense * compareKeys(records[x], records[y], col);
        return c != 0 ? c < 0 : x < y;
    });
}

} // namespace tollwick
