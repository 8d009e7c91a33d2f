#include "reporting/report_summary.h"

#include <map>

#include "platform/duration.h"

namespace tollwick {
namespace {

std::string groupOf(const CallRecord& r, SummaryGroup group) {
    switch (group) {
    case SummaryGroup::Day: return FormatDateTime(r.startTime, "%Y-%m-%d");
    case SummaryGroup::Week: return FormatDateTime(r.startTime, "%Y-W%W");
    case SummaryGroup::Month: return FormatDateTime(r.startTime, "%Y-%m");
    case SummaryGroup::Entry: return r.entryName;
    case SummaryGroup::Number: return r.phoneNumber;
    case SummaryGroup::Line: return r.phoneLine;
    case SummaryGroup::Type: return r.callType;
    }
    return {};
}

void add(ReportTotals& totals, const CallRecord& r) {
    ++totals.count;
    totals.time += r.duration;
    totals.cost += static_cast<double>(r.cost);
}

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

} // namespace

ReportTotals SumRows(const ReportHistory& history, const ReportRows& rows) {
    ReportTotals totals;
    for (const uint32_t index : rows) add(totals, history.records()[index]);
    return totals;
}

std::string ReportTotalsText(const ReportTotals& totals, const MonetaryConventions& conventions) {
    return std::to_string(totals.count) + (totals.count == 1 ? " call" : " calls") +
           ", total time " + trimmed(FormatDuration(totals.time)) + ", total cost " +
           FormatCurrency(static_cast<float>(totals.cost), conventions);
}

bool ParseSummaryGroup(std::string_view text, SummaryGroup& group) {
    constexpr std::pair<std::string_view, SummaryGroup> kGroups[] = {
        {"day", SummaryGroup::Day},       {"week", SummaryGroup::Week},
        {"month", SummaryGroup::Month},   {"entry", SummaryGroup::Entry},
        {"number", SummaryGroup::Number}, {"line", SummaryGroup::Line},
        {"type", SummaryGroup::Type}};
    for (const auto& [name, value] : kGroups)
        if (text == name) return group = value, true;
    return false;
}

std::vector<SummaryRow> SummariseRows(const ReportHistory& history, const ReportRows& rows,
                                      SummaryGroup group) {
    std::map<std::string, ReportTotals> groups;
    for (const uint32_t index : rows) {
        const CallRecord& r = history.records()[index];
        add(groups[groupOf(r, group)], r);
    }
    std::vector<SummaryRow> out;
    out.reserve(groups.size());
    for (auto& [name, totals] : groups) out.push_back({name, totals});
    return out;
}

} // namespace tollwick
