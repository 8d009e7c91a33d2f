/*
 * Serves the report grid with rows that are only indexes into the history's records, so a sort
 * moves small numbers and not the records. A report cell goes from row to record index to
 * CallRecord, and its text is formatted on each request; the extra column's texts are held ready,
 * by record index. SetRows and SetExtraColumn reset the model, while SortRows reorders it in place
 * and carries the view's persistent indexes along.
 */
#include "reports/report_grid_model.h"

#include <unordered_map>
#include <vector>

namespace tollwick {

ReportGridModel::ReportGridModel(const ReportHistory& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history) {}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kReportColumnCount + (HasExtraColumn() ? 1 : 0);
}

// Null also covers an index past the end of the records, as a shorter list loaded before SetRows
// would leave.
const CallRecord* ReportGridModel::Record(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
    const uint32_t index = rows_[row];
    return index < history_.records().size() ? &history_.records()[index] : nullptr;
}

std::string ReportGridModel::CellText(int row, int column) const {
    const CallRecord* record = Record(row);
    // The extra texts are looked up by record index, not by row, so they stay with their records
    // through a sort. A record beyond the end of the list shows an empty cell.
    if (record && column == kReportColumnCount && HasExtraColumn())
        return rows_[row] < extraTexts_.size() ? extraTexts_[rows_[row]] : std::string();
    if (!record || column < 0 || column >= kReportColumnCount) return {};
    return formatter_.text(*record, static_cast<ReportColumn>(column));
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdString(CellText(index.row(), index.column()));
    case Qt::AccessibleTextRole:
        return QString::fromStdString(CellText(index.row(), index.column())).trimmed();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case kRecordIndexRole: return index.column() == 0 ? QVariant(rows_[index.row()]) : QVariant();
    default: return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == kReportColumnCount && HasExtraColumn()) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return extraHeader_;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= kReportColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromUtf8(kReportHeaders[section].data(), kReportHeaders[section].size());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ReportGridModel::SetExtraColumn(const QString& header, std::vector<std::string> texts) {
    // A reset rather than a data change, since setting or clearing the header changes the number
    // of columns.
    beginResetModel();
    extraHeader_ = header;
    extraTexts_ = std::move(texts);
    endResetModel();
}

void ReportGridModel::SetRows(ReportRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ReportGridModel::SortRows(int column, bool ascending) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The records under the persistent indexes (a few: the selection's ends,
    // the current row) are found again after the sort.
    const QModelIndexList old = persistentIndexList();
    // Held as record indexes, because the row numbers lose their meaning once rows_ is sorted.
    // With rows_ 5, 2, 9 and an index on row 0, record 5 is kept; sorted to 2, 5, 9, it is found
    // at row 1.
    std::vector<uint32_t> followed;
    followed.reserve(old.size());
    for (const QModelIndex& i : old) followed.push_back(rows_[i.row()]);
    SortReportRows(rows_, history_.records(), column, ascending);
    std::unordered_map<uint32_t, int> newRowOf;
    if (!followed.empty()) {
        // One flag per record makes the scan of all rows cheap, and the map then holds only the
        // few records followed.
        std::vector<bool> wanted(history_.records().size());
        for (const uint32_t record : followed) wanted[record] = true;
        for (size_t r = 0; r < rows_.size(); ++r)
            if (wanted[rows_[r]]) newRowOf.emplace(rows_[r], static_cast<int>(r));
    }
    QModelIndexList moved;
    moved.reserve(old.size());
    // at() relies on the sort only reordering rows_: a record dropped by it would throw here.
    for (qsizetype i = 0; i < old.size(); ++i)
        moved.append(index(newRowOf.at(followed[static_cast<size_t>(i)]), old[i].column()));
    // Must come between the two layout signals, which is when views expect the indexes to move.
    changePersistentIndexList(old, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace tollwick
