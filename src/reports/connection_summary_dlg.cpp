#include "reports/connection_summary_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

#include <vector>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "platform/clock.h"
#include "reporting/export_file.h"
#include "reporting/report_output.h"
#include "reports/cost_breakdown_dlg.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"
#include "reports/report_printing.h"
#include "reports/save_file_dialog.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

// The folder of the last export, under the general settings.
constexpr const char* kExportFolderValue = "ExportFolder";

namespace n = summary_controls;

constexpr const char* kCaption = "Connection Summary";
constexpr const char* kNoHistory = "There is no history to view at this time";
constexpr const char* kReadError = "Read Error";
constexpr const char* kNoEntries = "No valid entries to show.  Reverting to previous selection.";
constexpr const char* kNoEntriesCaption = "No valid entries";
constexpr const char* kNoBreakdown = "No cost breakdown information available";
constexpr const char* kBreakdownCaption = "Display Cost Breakdown";

const DialogDesign kDesign{n::kDialog, {482, 215}};

std::vector<ControlDesign> Controls() {
    return {
        LabelDesign(n::kDisplayLabel, "Display:", {7, 191, 30, 8}),
        ColourButtonDesign(n::kRefresh, "Refresh", {255, 186, 50, 20},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, {255, 255, 255}}),
        ColourButtonDesign(n::kPrint, "Print", {310, 186, 50, 20},
                           {{255, 153, 0}, {0, 51, 102}, {51, 51, 0}, {255, 255, 255}}),
        ColourButtonDesign(n::kExport, "Export", {365, 186, 50, 20},
                           {{255, 255, 0}, {0, 0, 255}, {51, 51, 0}, {0, 0, 0}}),
        ColourButtonDesign(n::kOk, "OK", {425, 186, 50, 20}, {}, kDefault),
    };
}

QString qs(const char* text) { return QString::fromUtf8(text); }

} // namespace

CConnectionSummaryDlg::CConnectionSummaryDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kDesign);
    setWindowTitle(qs(kCaption));
    setAccessibleName(qs(kCaption));

    grid_ = new CGridCtrl(this);
    grid_->setObjectName(qs(n::kGrid));
    grid_->setAccessibleName(qs("Calls"));
    PlaceInDialogUnits(*grid_, 7, 7, 468, 173, units);
    model_ = new ReportGridModel(history_, this);
    grid_->SetReportModel(model_);
    grid_->SetRowActivated([this](int row) {
        if (const CallRecord* record = model_->Record(row)) ShowCostBreakdown(*record);
    });
    grid_->SetHeaderClicked([this](int column) { OnHeaderClicked(column); });

    BuildControls(*this, Controls(), units);
    display_ = new QComboBox(this);
    display_->setObjectName(qs(n::kDisplay));
    display_->setAccessibleName(qs("Display"));
    PlaceInDialogUnits(*display_, 40, 188, 80, 14, units);
    for (int i = 0; i < kReportPeriodCount; ++i) {
        const std::string_view text = ReportPeriodText(static_cast<ReportPeriod>(i));
        display_->addItem(QString::fromUtf8(text.data(), text.size()));
    }
    display_->setCurrentIndex(3);
    setTabOrder(grid_, display_);

    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::OnOk);
    connect(FindControl<CColourButton>(*this, n::kRefresh), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::OnRefresh);
    connect(FindControl<CColourButton>(*this, n::kPrint), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::PrintGrid);
    connect(FindControl<CColourButton>(*this, n::kExport), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::ExportGrid);
    connect(display_, &QComboBox::activated, this, &CConnectionSummaryDlg::OnDisplayChanged);

    BuildMenu();
}

CConnectionSummaryDlg::~CConnectionSummaryDlg() {
    // The rows refer to the records: they go first.
    model_->SetRows({});
}

void CConnectionSummaryDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(qs(n::kMenuBar));
    menuBar_->setAccessibleName(qs("Menu"));
    menuBar_->setNativeMenuBar(false);
    const auto add = [](QMenu* menu, const char* name, const char* text) {
        QAction* action = menu->addAction(qs(text));
        action->setObjectName(qs(name));
        return action;
    };
    QMenu* file = menuBar_->addMenu(qs("&File"));
    file->setObjectName(qs("fileMenu"));
    connect(add(file, n::kExportAction, "&Export Report"), &QAction::triggered, this,
            &CConnectionSummaryDlg::ExportGrid);
    file->addSeparator();
    connect(add(file, n::kPageSetupAction, "Page Set&up..."), &QAction::triggered, this,
            &CConnectionSummaryDlg::PageSetup);
    connect(add(file, n::kPrintAction, "&Print\tCtrl + P"), &QAction::triggered, this,
            &CConnectionSummaryDlg::PrintGrid);
    file->addSeparator();
    connect(add(file, n::kExitAction, "E&xit"), &QAction::triggered, this,
            &CConnectionSummaryDlg::OnOk);

    QMenu* edit = menuBar_->addMenu(qs("&Edit"));
    edit->setObjectName(qs("editMenu"));
    connect(add(edit, n::kCopyAction, "&Copy\tCtrl + C"), &QAction::triggered, this,
            [this] { grid_->CopySelection(); });
    edit->addSeparator();
    connect(add(edit, n::kSelectAllAction, "Select &All\tCtrl + A"), &QAction::triggered, this,
            [this] { grid_->selectAll(); });

    QMenu* options = menuBar_->addMenu(qs("&Options"));
    options->setObjectName(qs("optionsMenu"));
    connect(add(options, n::kAutoFitAction, "Auto &Fit Columns"), &QAction::triggered, this,
            &CConnectionSummaryDlg::OnAutoFit);
    QMenu* lines = options->addMenu(qs("Grid &Lines"));
    lines->setObjectName(qs("gridLinesMenu"));
    horizontalLines_ = add(lines, n::kHorizontalLinesAction, "Show &Horizontal Lines");
    verticalLines_ = add(lines, n::kVerticalLinesAction, "Show &Vertical Lines");
    horizontalLines_->setCheckable(true);
    verticalLines_->setCheckable(true);
    connect(horizontalLines_, &QAction::triggered, this,
            &CConnectionSummaryDlg::OnToggleHorizontalLines);
    connect(verticalLines_, &QAction::triggered, this,
            &CConnectionSummaryDlg::OnToggleVerticalLines);

    // The menu takes its own strip above the dialog's designed client area.
    const int height = menuBar_->sizeHint().height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != menuBar_) child->move(child->x(), child->y() + height);
    setFixedSize(width(), this->height() + height);
    menuBar_->setGeometry(0, 0, width(), height);
    ApplyGridLines();
}

bool CConnectionSummaryDlg::Open() {
    const std::string& path = app_.GetLogPath();
    if (!CTollwickApp::FileExists(path) || !LoadHistory(true)) {
        ShowMessageBox(this, qs(kNoHistory), qs(kReadError), MessageIcon::None, MessageButtons::Ok);
        return false;
    }
    grid_->SetSortColumn(0);
    grid_->SetSortAscending(true);
    FillGrid(3);
    LoadGridSettings();
    SortGrid(grid_->GetSortColumn(), grid_->GetSortAscending(), false);
    grid_->SelectFirstRow();
    return true;
}

bool CConnectionSummaryDlg::LoadHistory(bool showErrors) {
    // The grid's rows refer to the records about to be freed.
    model_->SetRows({});
    const LogReadResult result = history_.load(app_.GetLogPath());
    switch (result.status) {
    case LogReadResult::Status::Whole: return true;
    case LogReadResult::Status::Missing:
        if (showErrors)
            ShowMessageBox(this, qs(kNoHistory), qs(kReadError), MessageIcon::None,
                           MessageButtons::Ok);
        return false;
    case LogReadResult::Status::Damaged:
        // The calls before the damage are kept and shown.
        if (showErrors)
            ShowMessageBox(this, QString::fromStdString(app_.GetLogPath() + ": " + result.message),
                           qs(kReadError), MessageIcon::Stop, MessageButtons::Ok);
        return true;
    case LogReadResult::Status::Unreadable:
        if (showErrors)
            ShowMessageBox(this, QString::fromStdString(result.message), qs(kReadError),
                           MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    return false;
}

bool CConnectionSummaryDlg::PassesFilter(DateTime startTime, DateTime now, int filterIndex) const {
    if (filterIndex < 0 || filterIndex >= kReportPeriodCount) return false;
    return tollwick::PassesFilter(startTime, now, static_cast<ReportPeriod>(filterIndex));
}

bool CConnectionSummaryDlg::FillGrid(int filterIndex) {
    if (filterIndex < 0 || filterIndex >= kReportPeriodCount) return false;
    ReportFilter filter;
    filter.period = static_cast<ReportPeriod>(filterIndex);
    ReportRows rows = history_.filter(filter, Clock::current().now());
    if (rows.empty()) return false;
    model_->SetRows(std::move(rows));
    return true;
}

void CConnectionSummaryDlg::SortGrid(int column, bool ascending, bool redraw) {
    grid_->SetSortColumn(column);
    grid_->SetSortAscending(ascending);
    model_->SortRows(column, ascending);
    if (redraw) grid_->viewport()->update();
}

int CConnectionSummaryDlg::DisplayIndex() const { return display_->currentIndex(); }

void CConnectionSummaryDlg::OnDisplayChanged(int index) {
    if (FillGrid(index)) {
        SortGrid(grid_->GetSortColumn(), grid_->GetSortAscending(), true);
        previousDisplay_ = index;
        grid_->SelectFirstRow();
        return;
    }
    ShowMessageBox(this, qs(kNoEntries), qs(kNoEntriesCaption), MessageIcon::Stop,
                   MessageButtons::Ok);
    display_->setCurrentIndex(previousDisplay_);
}

void CConnectionSummaryDlg::OnRefresh() {
    // A call that ended while the report is open is logged first.
    app_.DrainFinishedCallsNow();
    if (!LoadHistory(true)) return; // the grid holds no rows of freed records
    if (!FillGrid(DisplayIndex())) {
        // Nothing of the current choice is left: every call is shown.
        if (!FillGrid(3)) return;
        previousDisplay_ = 3;
        display_->setCurrentIndex(3);
    }
    SortGrid(grid_->GetSortColumn(), grid_->GetSortAscending(), true);
}

void CConnectionSummaryDlg::OnHeaderClicked(int column) {
    SortGrid(column, !grid_->GetSortAscending(), true);
}

void CConnectionSummaryDlg::ShowCostBreakdown(const CallRecord& record) {
    if (record.segments.empty()) {
        ShowMessageBox(this, qs(kNoBreakdown), qs(kBreakdownCaption), MessageIcon::None,
                       MessageButtons::Ok);
        return;
    }
    CCostBreakdownDlg dialog(app_, this);
    dialog.SetRecord(&record);
    RunModal(dialog);
}

void CConnectionSummaryDlg::ApplyGridLines() {
    grid_->SetGridLines(GridLines{showHorizontal_, showVertical_}.value());
    horizontalLines_->setChecked(showHorizontal_);
    verticalLines_->setChecked(showVertical_);
}

void CConnectionSummaryDlg::OnToggleHorizontalLines() {
    showHorizontal_ = !showHorizontal_;
    ApplyGridLines();
}

void CConnectionSummaryDlg::OnToggleVerticalLines() {
    showVertical_ = !showVertical_;
    ApplyGridLines();
}

void CConnectionSummaryDlg::OnAutoFit() {
    grid_->AutoSizeColumns();
    grid_->viewport()->update();
}

void CConnectionSummaryDlg::LoadGridSettings() {
    const GridSettings s = tollwick::LoadGridSettings(app_.GetStore());
    showHorizontal_ = s.gridLines.horizontal;
    showVertical_ = s.gridLines.vertical;
    ApplyGridLines();
    if (s.columnWidths.autoSize) {
        grid_->AutoSizeColumns();
    } else {
        for (int c = 0; c < kReportColumnCount; ++c)
            if (s.columnWidths.widths[c]) grid_->SetColumnWidth(c, *s.columnWidths.widths[c]);
    }
    grid_->SetSortColumn(s.sortColumn);
    grid_->SetSortAscending(s.sortAscending);
}

void CConnectionSummaryDlg::SaveGridSettings() {
    tollwick::SaveGridSettings(app_.GetStore(), GridLines::fromValue(grid_->GetGridLines()),
                               grid_->GetSortColumn(), grid_->GetSortAscending(),
                               grid_->ColumnWidths());
}

void CConnectionSummaryDlg::OnOk() {
    SaveGridSettings();
    accept();
}

void CConnectionSummaryDlg::ExportGrid() {
    // The rows as they stand now: the current Display choice and order.
    const ReportRows rows = model_->Rows();
    SaveFileRequest request;
    request.owner = this;
    request.title = qs("Export Report As");
    request.filter = qs("Text (delimited) (*.txt)");
    request.defaultSuffix = qs("txt");
    request.initialName = qs("export");
    request.folder = ExportFolder();
    const QString path = ChooseSaveFile(request);
    if (path.isEmpty()) return;
    // The same text as tollwick-cli report --format tsv: UTF-8, as the log
    // and the locale's texts are.
    const std::string text = ReportText(ReportFormat::Tsv, history_, rows, model_->Formatter());
    const ExportFileResult result = WriteExportFile(path.toStdString(), text);
    if (!result.ok()) {
        ShowMessageBox(this, QString::fromStdString(result.message), qs("Export Error"),
                       MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    app_.GetStore().writeString(kSettingsSection, kExportFolderValue,
                                QFileInfo(path).absolutePath().toStdString());
    ShowMessageBox(this, qs("Report grid successfully exported"), qs("Exported"),
                   MessageIcon::Information, MessageButtons::Ok);
}

QString CConnectionSummaryDlg::ExportFolder() const {
    // The folder of the last export while it is there, else the user's documents.
    const QString last = QString::fromStdString(
        app_.GetStore().readString(kSettingsSection, kExportFolderValue, ""));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
void CConnectionSummaryDlg::PrintGrid() { RunPrintJob(this, *grid_, windowTitle()); }

void CConnectionSummaryDlg::PageSetup() {
    RunPageSetup(this);
    grid_->viewport()->update();
}

} // namespace tollwick
