#pragma once
// The list of call types shown by the Other Call Types dialog and the Phone
// Entry Manager: a list model over plain rows (name, slot) and the list view
// that owns one. FillCallTypeList fills it from the store. The same list,
// kept sorted, holds the phone entries and the phone lines (name and slot).

#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <vector>

namespace tollwick {

class ConfigStore;

struct CallTypeRow {
    std::string name; // display name
    int slot = 0;     // the other call type's slot; 0 for a standard call type
};

class CallTypeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The row's slot number, as an int.
    static constexpr int kSlotRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<CallTypeRow>& Rows() const { return rows_; }
    // The rows' names in list order.
    std::vector<std::string> Names() const;
    void SetRows(std::vector<CallTypeRow> rows);
    void InsertRow(int position, CallTypeRow row);
    // Inserts where the list stays in name order (letter case ignored, as a
    // sorted list box keeps it); returns the row's position.
    int InsertSorted(CallTypeRow row);
    void RemoveRow(int position);
    void ReplaceRow(int position, CallTypeRow row);
    // The row whose name equals the name, letter case ignored; -1 if none.
    int FindExact(const QString& name) const;

private:
    std::vector<CallTypeRow> rows_;
};

// A single-selection list of call types over its own model.
class CCallTypeList : public QListView {
    Q_OBJECT

public:
    explicit CCallTypeList(QWidget* parent = nullptr);

    CallTypeListModel& Model() { return model_; }
    const CallTypeListModel& Model() const { return model_; }
    // The selected row, -1 when none.
    int SelectedRow() const;
    void SelectRow(int row);
    // The selected row's name and slot; empty and 0 when none is selected.
    std::string SelectedName() const;
    int SelectedSlot() const;

Q_SIGNALS:
    void selectedRowChanged();

private:
    CallTypeListModel model_;
};

// Empties the list; with includeStandard the four standard call types first
// (slot 0), then every other call type in use, in slot order; with
// selectFirst the first row is selected when there is one.
void FillCallTypeList(CCallTypeList& list, ConfigStore& store, bool includeStandard,
                      bool selectFirst);

} // namespace tollwick
