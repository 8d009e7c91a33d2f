#pragma once
// The report's seven columns and the texts of their cells.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Date, Call Time and Call Cost: texts made from numbers; the others show
// logged texts.
constexpr bool IsFormattedColumn(ReportColumn column) {
    return column == ReportColumn::Date || column == ReportColumn::CallTime ||
           column == ReportColumn::CallCost;
}

// The cell text of a column that shows a logged text (not a formatted one).
std::string_view LoggedText(const CallRecord& record, ReportColumn column);

// Positions in `rows` (indexes into `records`) whose texts in a formatted
// column include the widest: every row of a short list; of a long one an even
// sample and the rows of the column's extreme and damaged numbers (the texts'
// width follows their digits).
std::vector<int> WidestTextRows(const std::vector<uint32_t>& rows,
                                const std::vector<CallRecord>& records, ReportColumn column);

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
    // The same texts written over `into`, whose strings keep their room.
    void text(const CallRecord& record, ReportColumn column, std::string& into) const;
    void cells(const CallRecord& record, ReportCells& into) const;

private:
    // DateTimeText made of the date's and the time's texts, each formatted
    // once: the last day's, and every time of day met so far.
    void dateTimeText(DateTime value, std::string& into) const;
    // FormatCurrency, each amount formatted once while few have been met.
    void currencyText(float amount, std::string& into) const;

    MonetaryConventions conventions_;
    mutable long long lastDay_ = 0; // in wall-clock days from 1970
    mutable std::string lastDayText_;
    mutable std::vector<std::string> timeTexts_;                      // by second of the day
    mutable std::unordered_map<uint32_t, std::string> currencyTexts_; // by the amount's bits
};

} // namespace tollwick
