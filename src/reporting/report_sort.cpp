#include "reporting/report_sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reporting/report_cells.h"

namespace tollwick {
namespace {

// A number every other one compares with: a damaged log's NaN sorts lowest.
double orderable(double value) {
    // NaN is neither less nor greater than any number, so it would seem equal to all of them and
    // break the consistent order std::sort requires.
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

// The key a record sorts by in a numeric column, ascending sense.
uint64_t numericKey(const CallRecord& record, ReportColumn column) {
    switch (column) {
    case ReportColumn::Date:
        // The most recent first.
        return orderedBits(-linearDays(record.startTime));
    case ReportColumn::CallTime: {
        // By the whole seconds the row shows, so that calls of one length are
        // equal; a row that shows no time sorts lowest.
        const std::optional<long long> seconds = ShownSeconds(record.duration);
        return seconds ? orderedBits(static_cast<double>(*seconds)) : 0;
    }
    default: return orderedBits(record.cost);
    }
}

} // namespace

int CompareStartTimes(const CallRecord& a, const CallRecord& b) {
    const double x = linearDays(a.startTime);
    const double y = linearDays(b.startTime);
    // With a on day 10 and b on day 9 the result is -1, which places a first.
    if (x > y) return -1;
    if (x < y) return 1;
    return 0;
}

// Text keys are the ranks of the distinct texts in byte order: each text is
// given an id when first met, ranked once all are in.
struct ReportSortKeys::Texts {
    std::deque<std::string> owned; // each distinct text once, never moved
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<std::string_view> texts; // by id
    std::string_view last;
    uint32_t lastId = 0;

    uint32_t idOf(std::string_view text) {
        if (!texts.empty() && text == last) return lastId;
        auto it = ids.find(text);
        if (it == ids.end()) {
            const std::string_view kept = owned.emplace_back(text);
            it = ids.emplace(kept, static_cast<uint32_t>(texts.size())).first;
            texts.push_back(kept);
        }
        last = it->first;
        return lastId = it->second;
    }
    std::vector<uint64_t> ranks() const {
        std::vector<uint32_t> order(texts.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](uint32_t x, uint32_t y) { return texts[x] < texts[y]; });
        std::vector<uint64_t> rank(texts.size());
        for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
        return rank;
    }
};

ReportSortKeys::ReportSortKeys(int column) : column_(column) {
    if (column >= 0 && column < kReportColumnCount &&
        !IsFormattedColumn(static_cast<ReportColumn>(column)))
        texts_ = std::make_unique<Texts>();
}

ReportSortKeys::~ReportSortKeys() = default;

void ReportSortKeys::add(const CallRecord& record, uint32_t index) {
    const auto column = static_cast<ReportColumn>(column_);
    uint64_t key = 0;
    if (texts_)
        key = texts_->idOf(LoggedText(record, column));
    else if (column_ >= 0 && column_ < kReportColumnCount)
        key = numericKey(record, column);
    keyed_.push_back({key, index});
}

ReportRows ReportSortKeys::order(bool ascending) {
    if (texts_) {
        const std::vector<uint64_t> rank = texts_->ranks();
        for (KeyedRow& k : keyed_) k.key = rank[k.key];
    }
    // Descending turns the keys round, not the rows: rows with equal keys
    // stay in file order both ways.
    if (!ascending && column_ >= 0 && column_ < kReportColumnCount)
        for (KeyedRow& k : keyed_) k.key = ~k.key;
    const auto before = [](const KeyedRow& x, const KeyedRow& y) {
        return x.key != y.key ? x.key < y.key : x.index < y.index;
    };
    // A log's calls mostly come in time order: by date they are often in
    // order already, or in the reverse one.
    if (!std::is_sorted(keyed_.begin(), keyed_.end(), before))
        std::sort(keyed_.begin(), keyed_.end(), before);
    ReportRows rows(keyed_.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed_[i].index;
    std::vector<KeyedRow>().swap(keyed_);
    return rows;
}

void SortReportRows(ReportRows& rows, const std::vector<CallRecord>& records, int column,
                    bool ascending) {
    if (column < 0 || column >= kReportColumnCount) {
        std::sort(rows.begin(), rows.end());
        return;
    }
    // Each key is made once and the sort moves small pairs, not the records.
    ReportSortKeys keys(column);
    keys.reserve(rows.size());
    for (const uint32_t index : rows) keys.add(records[index], index);
    rows = keys.order(ascending);
}

} // namespace tollwick
