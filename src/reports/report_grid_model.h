#pragma once
// The report grid's model: the shown rows of the report's record list, with
// their cell texts made when the view asks for them.

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "reporting/report_cells.h"
#include "reporting/report_history.h"

namespace tollwick {

class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Data role of a row's record index in the history (the per-row item data).
    static constexpr int kRecordIndexRole = Qt::UserRole + 1;

    explicit ReportGridModel(const ReportHistory& history, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every row (the history's records may have been reloaded).
    void SetRows(ReportRows rows);
    // Orders the rows; persistent indexes (the selection) follow their rows.
    void SortRows(int column, bool ascending);
    const ReportRows& Rows() const { return rows_; }
    const std::vector<CallRecord>& Records() const { return history_.records(); }

    // The record of a row; nullptr for a row that does not exist.
    const CallRecord* Record(int row) const;
    // The cell's text as bytes of the log's and the locale's texts.
    std::string CellText(int row, int column) const;
    const ReportCellFormatter& Formatter() const { return formatter_; }

    // A column after the report's seven: its header and the text of each
    // record, by the record's index in the history. An empty header removes it.
    void SetExtraColumn(const QString& header, std::vector<std::string> texts);
    bool HasExtraColumn() const { return !extraHeader_.isEmpty(); }

private:
    const ReportHistory& history_;
    ReportRows rows_;
    ReportCellFormatter formatter_;
    QString extraHeader_;
    std::vector<std::string> extraTexts_;
};

} // namespace tollwick
