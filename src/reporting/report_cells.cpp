#include "reporting/report_cells.h"

#include <bit>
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

void ReportCellFormatter::dateTimeText(DateTime value, std::string& into) const {
    // As DateTimeText: "%x %X", the date alone at midnight. The day and the
    // second in it come from the wall-clock seconds, with no calendar
    // conversion but for a new day's text.
    into.clear();
    const auto wall = WallSeconds(value);
    if (!wall) return;
    const long long day = *wall >= 0 ? *wall / 86400 : -((-*wall + 86399) / 86400);
    const auto second = static_cast<size_t>(*wall - day * 86400);
    if (day != lastDay_ || lastDayText_.empty()) {
        lastDayText_ = FormatDateTime(value, "%x");
        lastDay_ = day;
    }
    into = lastDayText_;
    if (second == 0) return;
    if (timeTexts_.empty()) timeTexts_.resize(24 * 3600);
    std::string& time = timeTexts_[second];
    if (time.empty()) time = FormatDateTime(value, "%X");
    into += ' ';
    into += time;
}

void ReportCellFormatter::currencyText(float amount, std::string& into) const {
    // Bounded: a log of ever new amounts formats each one as it comes.
    constexpr size_t kMostAmounts = 4096;
    const auto bits = std::bit_cast<uint32_t>(amount);
    if (const auto it = currencyTexts_.find(bits); it != currencyTexts_.end()) {
        into = it->second;
        return;
    }
    into = FormatCurrency(amount, conventions_);
    if (currencyTexts_.size() < kMostAmounts) currencyTexts_.emplace(bits, into);
}

void ReportCellFormatter::text(const CallRecord& record, ReportColumn column,
                               std::string& into) const {
    switch (column) {
    case ReportColumn::Date: dateTimeText(record.startTime, into); return;
    case ReportColumn::PhoneEntry: into = record.entryName; return;
    case ReportColumn::PhoneNo: into = record.phoneNumber; return;
    case ReportColumn::PhoneLine: into = record.phoneLine; return;
    case ReportColumn::CallType: into = LoggedText(record, ReportColumn::CallType); return;
    case ReportColumn::CallTime: into = durationText(record.duration); return;
    case ReportColumn::CallCost: currencyText(record.cost, into); return;
    }
    into.clear();
}

std::string ReportCellFormatter::text(const CallRecord& record, ReportColumn column) const {
    std::string result;
    text(record, column, result);
    return result;
}

ReportCells ReportCellFormatter::cells(const CallRecord& record) const {
    ReportCells result;
    cells(record, result);
    return result;
}

void ReportCellFormatter::cells(const CallRecord& record, ReportCells& into) const {
    for (int c = 0; c < kReportColumnCount; ++c)
        text(record, static_cast<ReportColumn>(c), into[c]);
}

} // namespace tollwick
