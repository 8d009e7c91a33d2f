/*
 * Shows the call report's rows in a table and turns mouse and keyboard input into requests to its
 * owner. Cell texts and records come from the ReportGridModel given to SetReportModel; until one
 * is set, auto-fit, copying and line drawing do nothing. The grid does not sort: a header click
 * goes to the owner's handler, and the sort column and direction held here drive the header's
 * triangle alone. A column of width 0 counts as hidden, which auto-fit and the line drawing
 * respect.
 */
#include "reports/grid_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "reporting/report_output.h"
#include "reports/report_grid_model.h"

namespace tollwick {
namespace {

// Room beside a cell's text, as the style's item margins leave it.
constexpr int kTextMargin = 8;

} // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false); // drawn here, horizontal and vertical apart
    setWordWrap(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (headerClicked_) headerClicked_(column);
    });
}

// model_ keeps the typed pointer beside the one the base class holds, because the methods here
// need Record and CellText. A model passed to setModel directly would leave the two pointing at
// different models.
void CGridCtrl::SetReportModel(ReportGridModel* model) {
    model_ = model;
    setModel(model);
}

// Only the triangle changes here; the rows stay in the order the model has. A column outside the
// report's, such as -1, is stored as well and hides the triangle.
void CGridCtrl::SetSortColumn(int column) {
    sortColumn_ = column;
    QHeaderView* header = horizontalHeader();
    const bool shown = column >= 0 && column < kReportColumnCount;
    header->setSortIndicatorShown(shown);
    // The triangle shows which way the rows run: the report's ascending date
    // order is newest first, so its triangle is that of a descending text column.
    const bool dates = column == static_cast<int>(ReportColumn::Date);
    // With ascending_ true, a text column gives true != false and so the ascending triangle, while
    // the date column gives true != true and so the descending one. With ascending_ false both
    // turn round.
    if (shown)
        header->setSortIndicator(column,
                                 ascending_ != dates ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CGridCtrl::SetSortAscending(bool ascending) {
    ascending_ = ascending;
    SetSortColumn(sortColumn_);
}

void CGridCtrl::SetGridLines(int lines) {
    // Only the two lowest bits count: 7 is kept as 3, and 4 becomes 0, no lines.
    gridLines_ = lines & 3;
    viewport()->update();
}

void CGridCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= kReportColumnCount || width < 0) return;
    horizontalHeader()->resizeSection(column, width);
}

int CGridCtrl::GetColumnWidth(int column) const { return horizontalHeader()->sectionSize(column); }

std::array<int, kReportColumnCount> CGridCtrl::ColumnWidths() const {
    std::array<int, kReportColumnCount> widths{};
    for (int c = 0; c < kReportColumnCount; ++c) widths[c] = GetColumnWidth(c);
    return widths;
}

void CGridCtrl::AutoSizeColumns() {
    if (!model_) return;
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics headers = horizontalHeader()->fontMetrics();
    // Plain ASCII texts are measured by their characters' advances; any other
    // text is measured whole, once.
    std::array<int, 128> advance{};
    // Codes 32 to 126 are filled, the same range the lambda below accepts, so an entry left at 0
    // is never added to a width.
    for (int ch = 32; ch < 127; ++ch) advance[ch] = cells.horizontalAdvance(QChar(ch));
    std::unordered_map<std::string, int> measured;
    const auto width = [&](std::string_view text) {
        int w = 0;
        for (const char ch : text) {
            const auto u = static_cast<unsigned char>(ch);
            if (u < 32 || u > 126) {
                // The sum so far is dropped, because one character outside the table means the
                // whole text is measured by the font. The text is the key, so a name logged in a
                // thousand rows is measured once.
                auto [it, added] = measured.try_emplace(std::string(text), 0);
                if (added) it->second = cells.horizontalAdvance(QString::fromUtf8(text));
                return it->second;
            }
            w += advance[u];
        }
        return w;
    };
    const int rows = model_->rowCount();
    for (int c = 0; c < kReportColumnCount; ++c) {
        // A column of width 0 stays hidden instead of being opened by the fit.
        if (GetColumnWidth(c) <= 0) continue;
        // Header text with room for the sort triangle.
        int widest = headers.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) +
                     headers.height();
        const auto column = static_cast<ReportColumn>(c);
        if (!IsFormattedColumn(column)) {
            // Logged texts are measured as they stand, every row.
            for (int r = 0; r < rows; ++r)
                if (const CallRecord* record = model_->Record(r))
                    widest = std::max(widest, width(LoggedText(*record, column)));
        } else {
            // Formatted texts are made for the rows that can be widest only.
            for (const int r : WidestTextRows(model_->Rows(), model_->Records(), column))
                widest = std::max(widest, width(model_->CellText(r, c)));
        }
        // A widest text of 90 pixels makes the column 90 + 2 * 8 = 106 wide.
        horizontalHeader()->resizeSection(c, widest + 2 * kTextMargin);
    }
}

QString CGridCtrl::SelectedText() const {
    if (!model_) return {};
    // The selection model promises no order for its rows, so they are sorted to be copied from top
    // to bottom as shown.
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i) text += '\n';
        for (int c = 0; c < kReportColumnCount; ++c) {
            if (c) text += '\t';
            // As the export writes a field: a TAB or line break in a name would split the row.
            AppendTsvField(text, model_->CellText(rows[i].row(), c));
        }
    }
    return QString::fromStdString(text);
}

void CGridCtrl::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void CGridCtrl::SelectFirstRow() {
    if (!model_ || model_->rowCount() == 0) return;
    selectionModel()->select(model_->index(0, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index moves too, so that the arrow keys start from this row; NoUpdate keeps it
    // from touching the selection just made.
    selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

int CGridCtrl::RowUnderPointer() const {
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(point)) return -1;
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CGridCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only over a data row; never the dialog's default button.
        const int row = RowUnderPointer();
        if (row >= 0 && rowActivated_) rowActivated_(row);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) ||
        (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && rowActivated_) rowActivated_(index.row());
        // The base class is not called for a left double click, so its own doubleClicked signal is
        // not sent; rowActivated_ is the one notice.
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void CGridCtrl::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!model_ || gridLines_ == 0) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Mid), 0));
    const QRect area = viewport()->rect();
    const int rows = model_->rowCount();
    const int firstRow = std::max(0, rowAt(area.top()));
    int lastRow = rowAt(area.bottom());
    // The rows end above the lower edge, so the last row closes the lines. With no rows this gives
    // -1 and no horizontal line is drawn.
    if (lastRow < 0) lastRow = rows - 1;
    int bottom = area.top();
    if (rows > 0) bottom = rowViewportPosition(lastRow) + rowHeight(lastRow) - 1;
    int right = area.left();
    for (int c = 0; c < kReportColumnCount; ++c)
        if (!isColumnHidden(c))
            right = std::max(right, columnViewportPosition(c) + columnWidth(c) - 1);
    if (gridLines_ & 1) {
        for (int r = firstRow; r <= lastRow && r < rows; ++r) {
            // A row at 40 with a height of 20 has its line at 59, its own last pixel, so the line
            // does not fall in the next row.
            const int y = rowViewportPosition(r) + rowHeight(r) - 1;
            painter.drawLine(area.left(), y, right, y);
        }
    }
    if ((gridLines_ & 2) && rows > 0) {
        for (int c = 0; c < kReportColumnCount; ++c) {
            if (isColumnHidden(c) || columnWidth(c) <= 0) continue;
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            painter.drawLine(x, area.top(), x, bottom);
        }
    }
}

} // namespace tollwick
