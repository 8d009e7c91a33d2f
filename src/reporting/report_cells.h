#pragma once
// The report's seven columns and the texts of their cells.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calllog/call_record.h"
#include "costing/currency.h"

namespace tollwick {

enum class ReportColumn {
    Date = 0,
    PhoneEntry = 1,
    PhoneNo = 2,
    PhoneLine = 3,
    CallType = 4,
    CallTime = 5,
    CallCost = 6
};
inline constexpr int kReportColumnCount = 7;

inline constexpr std::array<std::string_view, kReportColumnCount> kReportHeaders = {
    "Date", "Phone Entry", "Phone No", "Phone Line", "Call Type", "Call Time", "Call Cost"};

using ReportCells = std::array<std::string, kReportColumnCount>;

// The whole seconds a Call Time cell shows for a duration; none when it shows
// no text (a span that is not valid or too long to show).
std::optional<long long> ShownSeconds(TimeSpan duration);

// Cell texts as the grid shows them: the start as date-time text, the
// duration as duration text, the cost as currency text in the conventions
// given (the process's LC_MONETARY ones by default), the rest as logged.
class ReportCellFormatter {
public:
    ReportCellFormatter() : ReportCellFormatter(MonetaryConventions::fromLocale()) {}
    explicit ReportCellFormatter(MonetaryConventions conventions)
        : conventions_(std::move(conventions)) {}

    std::string text(const CallRecord& record, ReportColumn column) const;
    ReportCells cells(const CallRecord& record) const;

private:
    MonetaryConventions conventions_;
};

} // namespace tollwick
