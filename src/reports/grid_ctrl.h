#pragma once
// The report grid: a QTableView over the report's rows with the operations
// the report uses: one header row, whole-row selection of several rows,
// no editing, a sort column with its direction shown in the header, grid
// lines by bits, column widths, auto-fit and copying the selected cells.

#include <QTableView>

#include <array>
#include <functional>

#include "reporting/report_cells.h"

namespace tollwick {

class ReportGridModel;

class CGridCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CGridCtrl(QWidget* parent = nullptr);

    void SetReportModel(ReportGridModel* model);
    ReportGridModel* ReportModel() const { return model_; }

    // Sort column (-1 none) and direction, shown by the header's triangle.
    void SetSortColumn(int column);
    int GetSortColumn() const { return sortColumn_; }
    void SetSortAscending(bool ascending);
    bool GetSortAscending() const { return ascending_; }

    // 0 none, 1 horizontal, 2 vertical, 3 both.
    void SetGridLines(int lines);
    int GetGridLines() const { return gridLines_; }

    // Widths below 0 and columns outside the grid are ignored.
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    std::array<int, kReportColumnCount> ColumnWidths() const;
    // Every column wider than 0 fits the widest of its header and cell texts.
    void AutoSizeColumns();

    // The selected rows' cell texts, TAB between cells and LF between rows.
    QString SelectedText() const;
    void CopySelection() const;
    // Selects the first row (when there is one).
    void SelectFirstRow();

    // What a double click or Enter over a data row asks for: the row.
    void SetRowActivated(std::function<void(int row)> handler) {
        rowActivated_ = std::move(handler);
    }
    // What a click on a header cell asks for: the column.
    void SetHeaderClicked(std::function<void(int column)> handler) {
        headerClicked_ = std::move(handler);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The data row under the mouse pointer now, or -1.
    int RowUnderPointer() const;

    ReportGridModel* model_ = nullptr;
    int sortColumn_ = -1;
    bool ascending_ = true;
    int gridLines_ = 3;
    std::function<void(int)> rowActivated_;
    std::function<void(int)> headerClicked_;
};

} // namespace tollwick
