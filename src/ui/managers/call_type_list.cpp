#include "ui/managers/call_type_list.h"

#include <QItemSelectionModel>

#include <algorithm>

#include "model/call_types.h"

namespace tollwick {

int CallTypeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CallTypeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const CallTypeRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QString::fromStdString(row.name);
    case kSlotRole: return row.slot;
    default: return {};
    }
}

std::vector<std::string> CallTypeListModel::Names() const {
    std::vector<std::string> names;
    for (const CallTypeRow& row : rows_) names.push_back(row.name);
    return names;
}

void CallTypeListModel::SetRows(std::vector<CallTypeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void CallTypeListModel::InsertRow(int position, CallTypeRow row) {
    position = std::clamp(position, 0, rowCount());
    beginInsertRows({}, position, position);
    rows_.insert(rows_.begin() + position, std::move(row));
    endInsertRows();
}

int CallTypeListModel::InsertSorted(CallTypeRow row) {
    const QString name = QString::fromStdString(row.name);
    int position = 0;
    while (position < rowCount() &&
           QString::fromStdString(rows_[static_cast<std::size_t>(position)].name)
                   .compare(name, Qt::CaseInsensitive) <= 0)
        ++position;
    InsertRow(position, std::move(row));
    return position;
}

void CallTypeListModel::RemoveRow(int position) {
    if (position < 0 || position >= rowCount()) return;
    beginRemoveRows({}, position, position);
    rows_.erase(rows_.begin() + position);
    endRemoveRows();
}

void CallTypeListModel::ReplaceRow(int position, CallTypeRow row) {
    if (position < 0 || position >= rowCount()) return;
    rows_[static_cast<std::size_t>(position)] = std::move(row);
    const QModelIndex changed = index(position);
    Q_EMIT dataChanged(changed, changed);
}

int CallTypeListModel::FindExact(const QString& name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (QString::fromStdString(rows_[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

CCallTypeList::CCallTypeList(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectedRowChanged(); });
}

int CCallTypeList::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CCallTypeList::SelectRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

std::string CCallTypeList::SelectedName() const {
    const int row = SelectedRow();
    return row < 0 ? std::string() : model_.Rows()[static_cast<std::size_t>(row)].name;
}

int CCallTypeList::SelectedSlot() const {
    const int row = SelectedRow();
    return row < 0 ? 0 : model_.Rows()[static_cast<std::size_t>(row)].slot;
}

void FillCallTypeList(CCallTypeList& list, ConfigStore& store, bool includeStandard,
                      bool selectFirst) {
    std::vector<CallTypeRow> rows;
    if (includeStandard)
        for (std::string_view name : kStandardCallTypes) rows.push_back({std::string(name), 0});
    const OtherCallTypes others = LoadOtherCallTypes(store);
    for (std::size_t i = 0; i < others.names.size(); ++i)
        rows.push_back({others.names[i], others.slots[i]});
    list.Model().SetRows(std::move(rows));
    if (selectFirst && list.Model().rowCount() > 0) list.SelectRow(0);
}

} // namespace tollwick
