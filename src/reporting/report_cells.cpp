#include "reporting/report_cells.h"

#include <cmath>

#include "platform/duration.h"

namespace tollwick {
namespace {

// Longest span the duration text can show: hours fit an int with room.
constexpr double kLongestShownDays = 1e7;

std::string durationText(TimeSpan span) {
    if (!ShownSeconds(span)) return {};
    return FormatDuration(span);
}

} // namespace

std::optional<long long> ShownSeconds(TimeSpan duration) {
    // A span out of the log may hold any double; only one that fits is shown.
    if (!duration.valid() || !std::isfinite(duration.days) ||
        std::fabs(duration.days) > kLongestShownDays)
        return std::nullopt;
    return duration.totalSecondsRounded();
}

std::string ReportCellFormatter::text(const CallRecord& record, ReportColumn column) const {
    switch (column) {
    case ReportColumn::Date: return DateTimeText(record.startTime);
    case ReportColumn::PhoneEntry: return record.entryName;
    case ReportColumn::PhoneNo: return record.phoneNumber;
    case ReportColumn::PhoneLine: return record.phoneLine;
    case ReportColumn::CallType:
        return record.callType.empty() ? std::string(kCallTypeNotAvailable) : record.callType;
    case ReportColumn::CallTime: return durationText(record.duration);
    case ReportColumn::CallCost: return FormatCurrency(record.cost, conventions_);
    }
    return {};
}

ReportCells ReportCellFormatter::cells(const CallRecord& record) const {
    ReportCells result;
    for (int c = 0; c < kReportColumnCount; ++c)
        result[c] = text(record, static_cast<ReportColumn>(c));
    return result;
}

} // namespace tollwick
