#include "reporting/report_sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// An unsigned number that orders as the double does (-0 as 0).
uint64_t orderedBits(double value) {
    const auto bits = std::bit_cast<uint64_t>(orderable(value) + 0.0);
    return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

// A row's record and the key it sorts by, ascending sense.
struct KeyedRow {
    uint64_t key;
    uint32_t index;
};

// Text keys are the ranks of the distinct texts in byte order.
void rankTexts(std::vector<KeyedRow>& keyed, const std::vector<CallRecord>& records,
               ReportColumn column) {
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<std::string_view> texts;
    std::string_view last;
    uint32_t lastId = 0;
    for (KeyedRow& k : keyed) {
        const std::string_view text = LoggedText(records[k.index], column);
        if (texts.empty() || text != last) {
            const auto [it, added] = ids.try_emplace(text, static_cast<uint32_t>(texts.size()));
            if (added) texts.push_back(text);
            last = text;
            lastId = it->second;
        }
        k.key = lastId;
    }
    std::vector<uint32_t> order(texts.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t x, uint32_t y) { return texts[x] < texts[y]; });
    std::vector<uint64_t> rank(texts.size());
    for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    for (KeyedRow& k : keyed) k.key = rank[k.key];
}

void keyRows(std::vector<KeyedRow>& keyed, const std::vector<CallRecord>& records,
             ReportColumn column) {
    switch (column) {
    case ReportColumn::Date:
        // The most recent first.
        for (KeyedRow& k : keyed) k.key = orderedBits(-linearDays(records[k.index].startTime));
        return;
    case ReportColumn::CallTime:
        // By the whole seconds the row shows, so that calls of one length are
        // equal; a row that shows no time sorts lowest.
        for (KeyedRow& k : keyed) {
            const std::optional<long long> seconds = ShownSeconds(records[k.index].duration);
            k.key = seconds ? orderedBits(static_cast<double>(*seconds)) : 0;
        }
        return;
    case ReportColumn::CallCost:
        for (KeyedRow& k : keyed) k.key = orderedBits(records[k.index].cost);
        return;
    default: rankTexts(keyed, records, column);
    }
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
    // Each key is made once and the sort moves small pairs, not the records.
    std::vector<KeyedRow> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keyed[i].index = rows[i];
    keyRows(keyed, records, static_cast<ReportColumn>(column));
    // Descending turns the keys round, not the rows: rows with equal keys
    // stay in file order both ways.
    if (!ascending)
        for (KeyedRow& k : keyed) k.key = ~k.key;
    std::sort(keyed.begin(), keyed.end(), [](const KeyedRow& x, const KeyedRow& y) {
        return x.key != y.key ? x.key < y.key : x.index < y.index;
    });
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].index;
}

} // namespace tollwick
