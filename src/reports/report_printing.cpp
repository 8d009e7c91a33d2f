/*
 * Prints the report grid and keeps the printer settings used for it. RunPrintJob and RunPageSetup
 * each make a QPrinter, fill it from the one ApplicationPrinter, run Qt's dialog on it and hand an
 * accepted choice back to ApplicationPrinter, which writes it to the settings file. RunPrintJob
 * then has PrintReportPages draw the pages from the grid's model and column widths. The settings
 * are read on first use, and printing to a file never changes them. The dialogs go through one
 * replaceable runner, so a caller can answer them without showing them.
 */
#include "reports/report_printing.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"

namespace tollwick {
namespace {

// Made on first use, so a runner can be set at any point of the start-up. An empty one means the
// dialogs run modally.
PrinterDialogRunner& dialogRunner() {
    static PrinterDialogRunner runner;
    return runner;
}

int runDialog(QDialog& dialog) {
    if (dialogRunner()) return dialogRunner()(dialog);
    return RunModal(dialog);
}

void ShowPrintError(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QStringLiteral("Print Error"), MessageIcon::Stop,
                   MessageButtons::Ok);
}

void ShowNoPrinter(QWidget* owner) {
    ShowPrintError(owner, QStringLiteral("No printer is installed: the report cannot be printed."));
}

// strftime "%c" of the clock's now.
QString nowText() { return QString::fromLocal8Bit(FormatDateTime(Clock::current().now(), "%c")); }

// Qt's page-size lists for a print queue start on the queue's default paper,
// and their OK stores it: the list of a dialog is set to the paper held.
void selectPaper(QWidget& dialog, const QPageSize& paper) {
    // Found by the object name Qt gives its own list; a dialog without one is left as it is.
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes) return;
    for (int i = 0; i < sizes->count(); ++i) {
        // Compared by dimensions, so a queue's own name for the same paper still matches. With no
        // match the list keeps its choice.
        if (sizes->itemData(i).value<QPageSize>().isEquivalentTo(paper)) {
            sizes->setCurrentIndex(i);
            return;
        }
    }
}

// The print dialog's printer properties (their own window, made when first
// opened or, unseen, when the print dialog is confirmed) start on the paper
// held; whether the user saw them is noted.
class PropertiesPaper : public QObject {
public:
    PropertiesPaper(QDialog& printDialog, const QPageSize& paper)
        : printDialog_(printDialog), paper_(paper) {
        // The filter is on the whole application because the properties window does not exist yet
        // and could not be watched by itself.
        qApp->installEventFilter(this);
    }
    ~PropertiesPaper() override { qApp->removeEventFilter(this); }
    bool shown() const { return shown_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* properties = qobject_cast<QDialog*>(watched);
            // Only the first showing sets the paper; opened again, the window keeps what the user
            // picked there.
            if (properties && properties->parentWidget() == &printDialog_ && !shown_) {
                shown_ = true;
                selectPaper(*properties, paper_);
            }
        }
        return false;
    }

private:
    QDialog& printDialog_;
    QPageSize paper_;
    bool shown_ = false;
};

} // namespace

ApplicationPrinter& ApplicationPrinter::Instance() {
    static ApplicationPrinter printer;
    return printer;
}

void ApplicationPrinter::Load(const std::string& path) {
    path_ = path;
    loaded_ = true;
    settings_ = ReadPrinterSettingsFile(path);
    // A printer that has gone from the system: the default one is used.
    if (settings_ &&
        QPrinterInfo::printerInfo(QString::fromStdString(settings_->printerName)).isNull())
        settings_.reset();
}

void ApplicationPrinter::EnsureLoaded() {
    if (!loaded_) Load();
}

bool ApplicationPrinter::Save() const {
    if (!settings_) return true; // an existing file stays as it is
    return WritePrinterSettingsFile(path_.empty() ? DefaultPrinterSettingsPath() : path_,
                                    *settings_);
}

void ApplicationPrinter::ApplyTo(QPrinter& printer) const {
    // The first use may be this const call, so the load is done through a cast; Instance hands out
    // a non-const object, which makes the cast valid.
    const_cast<ApplicationPrinter*>(this)->EnsureLoaded();
    if (!settings_) return;
    const PrinterSettings& s = *settings_;
    // The queue is chosen before the rest, so that paper, copies and duplex are set on the printer
    // they are meant for.
    printer.setPrinterName(QString::fromStdString(s.printerName));
    printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(s.paper)));
    printer.setPageOrientation(s.orientation == PrinterSettings::Orientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    printer.setCopyCount(static_cast<int>(s.copies));
    printer.setColorMode(s.colorMode == PrinterSettings::ColorMode::Color ? QPrinter::Color
                                                                          : QPrinter::GrayScale);
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(s.duplex));
}

void ApplicationPrinter::TakeFrom(const QPrinter& printer) {
    EnsureLoaded();
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return; // printing to a file chooses no printer
    PrinterSettings s;
    s.printerName = printer.printerName().toStdString();
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    // A custom paper has no id to restore it by; it is stored as 0, which ApplyTo turns back into
    // the standard size of that id.
    s.paper = id == QPageSize::Custom ? 0 : static_cast<uint32_t>(id);
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                        ? PrinterSettings::Orientation::Landscape
                        : PrinterSettings::Orientation::Portrait;
    s.copies = static_cast<uint32_t>(std::clamp(printer.copyCount(), 1, 9999));
    s.colorMode = printer.colorMode() == QPrinter::Color ? PrinterSettings::ColorMode::Color
                                                         : PrinterSettings::ColorMode::Grayscale;
    const int duplex = static_cast<int>(printer.duplex());
    // The numbers 0 to 3 pass through unchanged and ApplyTo casts them back, so this enum must
    // keep the numbering of QPrinter::DuplexMode.
    s.duplex = static_cast<PrinterSettings::Duplex>(std::clamp(duplex, 0, 3));
    settings_ = s;
    Save();
}

void SetPrinterDialogRunner(PrinterDialogRunner runner) { dialogRunner() = std::move(runner); }

// Returns the number of pages, or 0 when there is no model, the job cannot start or it fails on
// the way; RunPrintJob reports 0 as an error. Sizes are in the printer's own pixels, so the font
// metrics are made for the printer.
int PrintReportPages(QPrinter& printer, const CGridCtrl& grid, const QString& caption,
                     const QString& closingLine) {
    const ReportGridModel* model = grid.ReportModel();
    if (!model) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const QRect page = painter.viewport();

    QFont body = grid.font();
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    painter.setFont(body);
    const QFontMetrics bodyMetrics(body, &printer);
    const QFontMetrics boldMetrics(bold, &printer);
    const int line = bodyMetrics.height();
    const int rowHeight = line + line / 3;
    const int margin = line / 2;
    const int headerHeight = boldMetrics.height() + margin;
    const int footerHeight = boldMetrics.height() + margin;
    const int bodyTop = page.top() + headerHeight + margin;
    const int bodyBottom = page.bottom() - footerHeight - margin;
    // One row is taken off for the column headers: a body 3000 high with rows of 100 has room for
    // 30, so 29 data rows. At least 1 is kept, since very low paper would otherwise give 0 or
    // less, and the page count divides by this.
    const int rowsPerPage = std::max(1, (bodyBottom - bodyTop) / rowHeight - 1);
    const int rows = model->rowCount();
    const int lines = rows + (closingLine.isEmpty() ? 0 : 1);
    // Rounded up: 58 rows and a closing line are 59 lines, and (59 + 28) / 29 gives 3 pages, the
    // last with the closing line alone. An empty report still gets one page with its headers.
    const int pages = std::max(1, (lines + rowsPerPage - 1) / rowsPerPage);

    // The grid's widths, scaled to the paper; hidden columns stay hidden.
    std::array<int, kReportColumnCount> widths = grid.ColumnWidths();
    long long total = 0;
    for (int& w : widths) total += w = std::max(w, 0);
    // Column c runs from x[c] to x[c + 1], hence the extra entry. Widths of 100 and 300 in a total
    // of 400 on a page 4000 wide become 1000 and 3000. Rounding down may end the table just short
    // of the right edge, so its own lines stop at the last x.
    std::array<int, kReportColumnCount + 1> x{};
    x[0] = page.left();
    for (int c = 0; c < kReportColumnCount; ++c)
        x[c + 1] = x[c] + (total > 0 ? static_cast<int>(widths[c] * page.width() / total) : 0);

    const QString date = nowText();
    const QString title = QString::fromUtf8(kAppTitle);
    const auto cell = [&](int c, int y, const QString& text, Qt::Alignment align) {
        const int w = x[c + 1] - x[c];
        // Hidden columns and those no wider than the margin are skipped, as their text would have
        // no room.
        if (w <= 2 * margin / 2) return;
        const QRect r(x[c] + margin / 2, y, w - margin, rowHeight);
        painter.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    };
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !printer.newPage()) {
            // A job broken off is not sent as if it were the whole report.
            printer.abort();
            painter.end();
            return 0;
        }
        painter.setFont(bold);
        const QRect head(page.left(), page.top(), page.width(), boldMetrics.height());
        painter.drawText(head, Qt::AlignHCenter | Qt::AlignVCenter, caption);
        painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, title);
        painter.drawLine(page.left(), page.top() + headerHeight, page.right(),
                         page.top() + headerHeight);
        const QRect foot(page.left(), page.bottom() - boldMetrics.height(), page.width(),
                         boldMetrics.height());
        painter.drawLine(page.left(), foot.top() - margin, page.right(), foot.top() - margin);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, date);

        // The column headers, then this page's rows.
        int y = bodyTop;
        for (int c = 0; c < kReportColumnCount; ++c)
            cell(c, y, model->headerData(c, Qt::Horizontal).toString(), Qt::AlignHCenter);
        painter.drawLine(page.left(), y + rowHeight, x[kReportColumnCount], y + rowHeight);
        painter.setFont(body);
        y += rowHeight;
        // With 29 rows a page, the second page runs from row 29 to row 57, or to the last row if
        // that comes sooner.
        const int last = std::min(rows, (p + 1) * rowsPerPage);
        for (int r = p * rowsPerPage; r < last; ++r, y += rowHeight)
            for (int c = 0; c < kReportColumnCount; ++c)
                cell(c, y, QString::fromStdString(model->CellText(r, c)), Qt::AlignLeft);
        if (p == pages - 1 && !closingLine.isEmpty()) {
            painter.setFont(bold);
            // y has moved past the last row drawn, so the closing line follows it directly.
            painter.drawLine(page.left(), y, x[kReportColumnCount], y);
            const QRect r(page.left() + margin / 2, y, page.width() - margin, rowHeight);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, closingLine);
            painter.setFont(body);
        }
    }
    // Some failures show only when the job is closed, so the pages count only once end() has
    // succeeded and the printer reports no error.
    if (!painter.end() || printer.printerState() == QPrinter::Error) return 0;
    return pages;
}

bool RunPrintJob(QWidget* owner, const CGridCtrl& grid, const QString& caption,
                 const QString& closingLine) {
    QPrinter printer(QPrinter::HighResolution);
    ApplicationPrinter::Instance().ApplyTo(printer);
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // Noted before the dialog runs, because confirming it can overwrite the printer's name and
    // paper.
    const QString heldName = printer.printerName();
    const QPageSize heldPaper = printer.pageLayout().pageSize();
    // With no printer in the system Qt's printer writes PDF: the Windows print
    // dialog refuses it at once, unseen, and the Linux one lists no printer.
    const bool systemHasPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    // Lives across the dialog's run and, being declared after the dialog, is destroyed before it,
    // so the reference it holds stays valid.
    PropertiesPaper properties(dialog, heldPaper);
    if (runDialog(dialog) != QDialog::Accepted) {
        if (!systemHasPrinter) ShowNoPrinter(owner);
        return false;
    }
    // Accepted, but with neither a system printer nor a file to write to: nothing could take the
    // pages.
    if (printer.outputFormat() != QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
        ShowNoPrinter(owner);
        return false;
    }
    // Confirmed on the same printer with its properties unseen: its paper stays.
    if (!properties.shown() && printer.printerName() == heldName) printer.setPageSize(heldPaper);
    // Stored before printing, so the choice is kept even when the job fails.
    ApplicationPrinter::Instance().TakeFrom(printer);
    printer.setDocName(QString::fromUtf8(kAppTitle));
    printer.setPrintRange(QPrinter::AllPages);
    if (PrintReportPages(printer, grid, caption, closingLine) > 0) return true;
    const QString target = printer.outputFormat() == QPrinter::NativeFormat
                               ? printer.printerName()
                               : printer.outputFileName();
    ShowPrintError(owner, QStringLiteral("The report could not be printed on \"%1\".").arg(target));
    return false;
}

int RunPageSetup(QWidget* owner) {
    QPrinter printer(QPrinter::HighResolution);
    ApplicationPrinter::Instance().ApplyTo(printer);
    QPageSetupDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    selectPaper(dialog, printer.pageLayout().pageSize());
    // The margins are fixed.
    for (QDoubleSpinBox* box : dialog.findChildren<QDoubleSpinBox*>())
        if (box->objectName().contains(QStringLiteral("Margin"), Qt::CaseInsensitive))
            box->setEnabled(false);
    const int result = runDialog(dialog);
    // A cancelled dialog leaves the stored settings alone; an accepted one reaches the next print
    // job through ApplyTo.
    if (result == QDialog::Accepted) ApplicationPrinter::Instance().TakeFrom(printer);
    return result;
}

} // namespace tollwick
