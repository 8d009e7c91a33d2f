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

// Lists up to this long are measured whole.
constexpr size_t kMeasuredWhole = 4096;
// Rows of the even sample of a longer list.
constexpr size_t kSampleRows = 1024;

double numberOf(const CallRecord& record, ReportColumn column) {
    switch (column) {
    case ReportColumn::Date: return record.startTime.valid() ? record.startTime.date : std::nan("");
    case ReportColumn::CallTime: return record.duration.days;
    default: return record.cost;
    }
}

} // namespace

std::optional<long long> ShownSeconds(TimeSpan duration) {
    // A span out of the log may hold any double; only one that fits is shown.
    if (!duration.valid() || !std::isfinite(duration.days) ||
        std::fabs(duration.days) > kLongestShownDays)
        return std::nullopt;
    return duration.totalSecondsRounded();
}

std::string_view LoggedText(const CallRecord& record, ReportColumn column) {
    switch (column) {
    case ReportColumn::PhoneEntry: return record.entryName;
    case ReportColumn::PhoneNo: return record.phoneNumber;
    case ReportColumn::PhoneLine: return record.phoneLine;
    case ReportColumn::CallType:
        return record.callType.empty() ? kCallTypeNotAvailable : std::string_view(record.callType);
    default: return {};
    }
}

std::vector<int> WidestTextRows(const std::vector<uint32_t>& rows,
                                const std::vector<CallRecord>& records, ReportColumn column) {
    std::vector<int> chosen;
    if (rows.size() <= kMeasuredWhole) {
        chosen.resize(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) chosen[r] = static_cast<int>(r);
        return chosen;
    }
    const size_t step = (rows.size() + kSampleRows - 1) / kSampleRows;
    int lowest = -1, highest = -1, damaged = -1;
    double low = 0, high = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r % step == 0) chosen.push_back(static_cast<int>(r));
        const double x = numberOf(records[rows[r]], column);
        if (!std::isfinite(x)) {
            if (damaged < 0) damaged = static_cast<int>(r);
            continue;
        }
        if (lowest < 0 || x < low) {
            low = x;
            lowest = static_cast<int>(r);
        }
        if (highest < 0 || x > high) {
            high = x;
            highest = static_cast<int>(r);
        }
    }
    for (const int r : {lowest, highest, damaged})
        if (r >= 0) chosen.push_back(r);
    return chosen;
}

std::string ReportCellFormatter::dateTimeText(DateTime value) const {
    // As DateTimeText: "%x %X", the date alone at midnight.
    const auto f = value.fields();
    if (!f) return {};
    const int day = f->year * 10000 + f->month * 100 + f->day;
    if (day != lastDay_) {
        lastDayText_ = FormatDateTime(value, "%x");
        lastDay_ = day;
    }
    const int second = f->hour * 3600 + f->minute * 60 + f->second;
    if (second == 0) return lastDayText_;
    if (second >= 24 * 3600) return DateTimeText(value);
    if (timeTexts_.empty()) timeTexts_.resize(24 * 3600);
    std::string& time = timeTexts_[static_cast<size_t>(second)];
    if (time.empty()) time = FormatDateTime(value, "%X");
    return lastDayText_ + ' ' + time;
}

std::string ReportCellFormatter::text(const CallRecord& record, ReportColumn column) const {
    switch (column) {
    case ReportColumn::Date: return dateTimeText(record.startTime);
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
