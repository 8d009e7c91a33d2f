/*
 * Shows the logged calls in a grid and keeps the rows, the totals line and an optional price
 * comparison in step. Open reads the log into history_, FillGrid hands the model the rows that
 * pass a period filter, SortGrid orders them, and TotalsText sums the rows the model then holds;
 * export and printing start from that same state. Rows and comparison costs refer to records by
 * index, so a reload has to empty the model first, then price the comparison again, then fill and
 * sort.
 */
#include "reports/connection_summary_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/currency.h"
#include "costing/limit_period.h"
#include "costing/reprice.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "reporting/export_file.h"
#include "reporting/report_output.h"
#include "reporting/report_summary.h"
#include "reports/cost_breakdown_dlg.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"
#include "reports/report_printing.h"
#include "reports/save_file_dialog.h"
#include "store/config_store.h"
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

// The size is in dialog units, as are the control positions below. The menu strip is not part of
// it: BuildMenu adds that height afterwards.
const DialogDesign kDesign{n::kDialog, {482, 215}};

// The grid, the Display box and the totals line are made in the constructor, but share this
// layout: the grid ends at 7 + 162 = 169, the totals run from 171 to 181, and the button row
// starts at 186. Moving one means checking the others.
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

// BuildMenu has to stay last: it shifts the direct children that exist by then to make room for
// the menu, so a control created after it would sit too high by the menu's height.
CConnectionSummaryDlg::CConnectionSummaryDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kDesign);
    setWindowTitle(qs(kCaption));
    setAccessibleName(qs(kCaption));

    grid_ = new CGridCtrl(this);
    grid_->setObjectName(qs(n::kGrid));
    grid_->setAccessibleName(qs("Calls"));
    PlaceInDialogUnits(*grid_, 7, 7, 468, 162, units);
    model_ = new ReportGridModel(history_, this);
    grid_->SetReportModel(model_);
    // Record can give null for a row, in which case activating it opens nothing.
    grid_->SetRowActivated([this](int row) {
        if (const CallRecord* record = model_->Record(row)) ShowCostBreakdown(*record);
    });
    grid_->SetHeaderClicked([this](int column) { OnHeaderClicked(column); });

    BuildControls(*this, Controls(), units);
    display_ = new QComboBox(this);
    display_->setObjectName(qs(n::kDisplay));
    display_->setAccessibleName(qs("Display"));
    PlaceInDialogUnits(*display_, 40, 188, 80, 14, units);
    ConfigStore& store = app_.GetStore();
    // Read once here and used by both the box's texts and FilterAt, so a bill day changed while
    // the dialog is open does not affect it.
    billStartDay_ = GetBillStartDay(store, GetCurrentPhoneLine(store, false));
    // Entries are added in the order of the ReportPeriod values, starting at 0, so the box's
    // index, the filterIndex passed around and the enum value are one number. FilterAt casts the
    // index straight back; sorting the box or inserting an entry would pick the wrong period.
    for (int i = 0; i < kReportDisplayCount; ++i) {
        const std::string_view text = ReportPeriodText(static_cast<ReportPeriod>(i), billStartDay_);
        display_->addItem(QString::fromUtf8(text.data(), text.size()));
    }
    // Entry 3 shows every call. It has to agree with the initial value of previousDisplay_ and
    // with the FillGrid(3) calls in Open and OnRefresh.
    display_->setCurrentIndex(3);
    setTabOrder(grid_, display_);
    totals_ = new QLabel(this);
    totals_->setObjectName(qs(n::kTotals));
    totals_->setAccessibleName(qs("Totals"));
    totals_->setTextFormat(Qt::PlainText);
    PlaceInDialogUnits(*totals_, 7, 171, 468, 10, units);

    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::OnOk);
    connect(FindControl<CColourButton>(*this, n::kRefresh), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::OnRefresh);
    connect(FindControl<CColourButton>(*this, n::kPrint), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::PrintGrid);
    connect(FindControl<CColourButton>(*this, n::kExport), &QPushButton::clicked, this,
            &CConnectionSummaryDlg::ExportGrid);
    // The activated signal comes from the user's choice, not from setCurrentIndex, so the handler
    // can put the box back without calling itself. It also comes when the current entry is chosen
    // again, which lets the user pick new dates while Dates is already showing.
    connect(display_, &QComboBox::activated, this, &CConnectionSummaryDlg::OnDisplayChanged);

    BuildMenu();
}

// The member history_ is destroyed before the QObject base deletes its children, the model and the
// grid among them, so without this the model would outlive the records its rows point at.
CConnectionSummaryDlg::~CConnectionSummaryDlg() {
    // The rows refer to the records: they go first.
    model_->SetRows({});
}

void CConnectionSummaryDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(qs(n::kMenuBar));
    menuBar_->setAccessibleName(qs("Menu"));
    // A native menu bar can live outside the window, as on macOS, which would leave the strip
    // reserved below empty.
    menuBar_->setNativeMenuBar(false);
    // Text after a tab in an action's name is drawn in the menu's shortcut column and binds no key
    // by itself.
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
    connect(add(options, n::kCompareAction, "&Compare with phone line..."), &QAction::triggered,
            this, &CConnectionSummaryDlg::OnCompare);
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
    // Only direct children are moved: nested widgets travel with their parent and would otherwise
    // shift twice. With a menu 22 pixels high, a child at y 10 goes to 32 and the dialog grows by
    // 22, so the space below the buttons stays as designed.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != menuBar_) child->move(child->x(), child->y() + height);
    setFixedSize(width(), this->height() + height);
    menuBar_->setGeometry(0, 0, width(), height);
    ApplyGridLines();
}

// The order matters. The rows go in before LoadGridSettings so that automatic column sizing has
// them to measure, and the sort comes after it because the stored settings replace the column 0,
// ascending order set here. A log that loads but holds no calls still opens, since the result of
// FillGrid is not checked.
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

// The result says whether there are records to work with, not whether the read was flawless: Whole
// and Damaged give true, Missing and Unreadable give false. showErrors silences the messages
// without changing the result. On return the grid is empty whatever the outcome, so the caller has
// to run FillGrid again.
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
    // Reached only by a status outside the four cases above, which counts as a failed load.
    return false;
}

// The range check guards the cast to ReportPeriod; it also catches the -1 a combo box reports when
// nothing is selected. The stored dates are copied for the Dates period alone, so a range entered
// earlier does not narrow the other periods.
std::optional<ReportFilter> CConnectionSummaryDlg::FilterAt(int filterIndex) const {
    if (filterIndex < 0 || filterIndex >= kReportDisplayCount) return std::nullopt;
    ReportFilter filter;
    filter.period = static_cast<ReportPeriod>(filterIndex);
    filter.billStartDay = billStartDay_;
    if (filter.period == ReportPeriod::Dates) {
        filter.fromDate = fromDate_;
        filter.toDate = toDate_;
    }
    return filter;
}

// An index outside the box passes no call. The caller supplies now, whereas FillGrid takes it from
// the clock.
bool CConnectionSummaryDlg::PassesFilter(DateTime startTime, DateTime now, int filterIndex) const {
    const std::optional<ReportFilter> filter = FilterAt(filterIndex);
    return filter && filter->passes(startTime, now);
}

// The model is touched only once the filter has found something, so on false the grid and the
// totals still show the previous choice. OnDisplayChanged depends on that when it reverts. The new
// rows are not in the grid's sort order yet: callers follow up with SortGrid.
bool CConnectionSummaryDlg::FillGrid(int filterIndex) {
    const std::optional<ReportFilter> filter = FilterAt(filterIndex);
    if (!filter) return false;
    ReportRows rows = history_.filter(*filter, Clock::current().now());
    if (rows.empty()) return false;
    model_->SetRows(std::move(rows));
    // Has to follow SetRows, because the totals are summed from the model's rows.
    UpdateTotals();
    return true;
}

// Stores the range as given, without ordering the ends or refilling the grid; AskDates puts them
// in order beforehand, and the rows change at the next FillGrid for Dates.
void CConnectionSummaryDlg::SetDates(DateTime from, DateTime to) {
    fromDate_ = from;
    toDate_ = to;
}

// Cancelling returns false and leaves the stored range as it was, since SetDates is reached only
// after the dialog is accepted.
bool CConnectionSummaryDlg::AskDates() {
    QDialog dialog(this, kDialogFlags);
    dialog.setObjectName(qs(n::kDatesDialog));
    dialog.setWindowTitle(qs("Report Dates"));
    dialog.setAccessibleName(qs("Report Dates"));
    auto* form = new QFormLayout(&dialog);
    const auto dateEdit = [&dialog](const char* name, const char* accessible,
                                    std::optional<DateTime> value, QDate fallback) {
        auto* edit = new QDateEdit(&dialog);
        edit->setObjectName(qs(name));
        edit->setAccessibleName(qs(accessible));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Both a date never set and one that has no calendar fields end up as an empty f, and so
        // as the fallback.
        const auto f = value ? value->fields() : std::nullopt;
        edit->setDate(f ? QDate(f->year, f->month, f->day) : fallback);
        return edit;
    };
    // Today comes from the same clock FillGrid filters by, with the system date only as a
    // substitute. On 2026-12-14 the first offer is 2026-11-14 to 2026-12-14; where the earlier
    // month is shorter, addMonths uses its last day.
    const auto today = Clock::current().now().fields();
    const QDate now = today ? QDate(today->year, today->month, today->day) : QDate::currentDate();
    QDateEdit* from = dateEdit(n::kFromDate, "From", fromDate_, now.addMonths(-1));
    QDateEdit* to = dateEdit(n::kToDate, "To", toDate_, now);
    const auto label = [&dialog](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(qs(text), &dialog);
        l->setObjectName(qs(name));
        l->setAccessibleName(QString(qs(text)).remove(QLatin1Char('&')));
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("fromLabel", "&From:", from), from);
    form->addRow(label("toLabel", "&To:", to), to);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->setObjectName(qs("datesButtons"));
    buttons->setAccessibleName(qs("Report dates buttons"));
    for (const auto& [name, role] :
         {std::pair{"okButton", QDialogButtonBox::Ok}, {"cancelButton", QDialogButtonBox::Cancel}})
        buttons->addButton(role)->setObjectName(qs(name));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (RunModal(dialog) != QDialog::Accepted) return false;
    QDate first = from->date();
    QDate last = to->date();
    // Dates entered back to front are taken as the same range: From 2026-12-20 and To 2026-12-01
    // are stored as 1 to 20 December.
    if (last < first) std::swap(first, last);
    SetDates(DateTime::fromFields(first.year(), first.month(), first.day()),
             DateTime::fromFields(last.year(), last.month(), last.day()));
    return true;
}

// Sums the rows shown, so the text follows the Display choice but not the sort order. With a
// comparison on, the other line's total is added over the same rows, which makes the two amounts
// directly comparable.
QString CConnectionSummaryDlg::TotalsText() const {
    const ReportRows& rows = model_->Rows();
    const MonetaryConventions money = MonetaryConventions::fromLocale();
    std::string text = ReportTotalsText(SumRows(history_, rows), money);
    if (!compareLine_.empty()) {
        double total = 0.0;
        bool marked = false;
        for (const uint32_t index : rows) {
            // The costs run parallel to the records as they were at the last UpdateComparison; a
            // row with no entry there adds nothing to this total.
            if (index >= compareCosts_.size()) continue;
            total += static_cast<double>(compareCosts_[index]);
            marked = marked || compareDefaults_[index];
        }
        text += "; on " + compareName_ + " " + FormatCurrency(total, money);
        // The note depends on the rows shown: a starred call hidden by the filter does not bring
        // it up.
        if (marked) text += " (* by the default tariff: no tariff of that call type there)";
    }
    return QString::fromStdString(text);
}

void CConnectionSummaryDlg::UpdateTotals() {
    totals_->setText(TotalsText());
    totals_->setAccessibleDescription(totals_->text()); // what a screen reader hears
}

// The name is looked up before UpdateComparison, which puts it in the column's heading. The totals
// come last, as they need both the name and the new costs. An empty key takes the same path and
// ends the comparison.
void CConnectionSummaryDlg::CompareWithLine(const std::string& phoneLineKey) {
    compareLine_ = phoneLineKey;
    compareName_.clear();
    ConfigStore& store = app_.GetStore();
    for (int slot : ExistingPhoneLineSlots(store))
        if (PhoneLineKey(slot) == phoneLineKey) compareName_ = GetPhoneLineName(store, slot);
    UpdateComparison();
    SortGrid(grid_->GetSortColumn(), grid_->GetSortAscending(), true);
    UpdateTotals();
}

// Prices every record of the history, not just the rows shown, so position i in each vector
// belongs to record i and a new Display choice needs no repricing: with 500 records and 20 rows
// shown, 500 costs are kept. Each reload of the log makes the vectors out of date, so OnRefresh
// calls this again.
void CConnectionSummaryDlg::UpdateComparison() {
    compareCosts_.clear();
    compareDefaults_.clear();
    if (compareLine_.empty()) {
        model_->SetExtraColumn({}, {});
        return;
    }
    // Nothing is stored: the costs live as long as the comparison.
    CallRepricer repricer(app_.GetStore(), compareLine_);
    const MonetaryConventions money = MonetaryConventions::fromLocale();
    std::vector<std::string> texts;
    texts.reserve(history_.records().size());
    for (const CallRecord& r : history_.records()) {
        const RepricedCall priced = repricer.Price(r.callType, r.startTime, r.endTime);
        compareCosts_.push_back(priced.cost);
        compareDefaults_.push_back(priced.defaultTimetable);
        // The star marks a call priced by the default tariff; TotalsText explains it with the same
        // mark.
        texts.push_back(FormatCurrency(priced.cost, money) + (priced.defaultTimetable ? " *" : ""));
    }
    // The dialog keeps its own copy while the column changes, then hands it back, so the same rows
    // stay on show in the order they had.
    const ReportRows rows = model_->Rows();
    model_->SetExtraColumn(QString::fromStdString("On " + compareName_), std::move(texts));
    model_->SetRows(rows);
    // The report's own columns are numbered from 0 to kReportColumnCount - 1, so the comparison
    // column is at kReportColumnCount. It takes the width of its left neighbour, and does so again
    // each time the comparison is priced.
    grid_->setColumnWidth(kReportColumnCount, grid_->columnWidth(kReportColumnCount - 1));
}

// names and keys are filled in step, so a position in one is the position in the other; entry 0 is
// "(none)" with an empty key. A deleted line is skipped before either list grows.
void CConnectionSummaryDlg::OnCompare() {
    ConfigStore& store = app_.GetStore();
    QStringList names{qs("(none)")};
    std::vector<std::string> keys{""};
    for (int slot : ExistingPhoneLineSlots(store)) {
        const std::string key = PhoneLineKey(slot);
        if (IsLineDeleted(store, key)) continue;
        names.append(QString::fromStdString(GetPhoneLineName(store, slot)));
        keys.push_back(key);
    }
    QInputDialog dialog(this, kDialogFlags);
    dialog.setObjectName(qs(n::kCompareDialog));
    dialog.setWindowTitle(qs("Compare with phone line"));
    dialog.setLabelText(qs("Price the calls shown under phone line:"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    // Starts the dialog on the line being compared now. With no comparison the empty key matches
    // entry 0, and a line deleted since then matches nothing and sets no starting choice.
    const auto at = std::find(keys.begin(), keys.end(), compareLine_);
    if (at != keys.end()) dialog.setTextValue(names[static_cast<int>(at - keys.begin())]);
    if (RunModal(dialog) != QDialog::Accepted) return;
    const int chosen = static_cast<int>(names.indexOf(dialog.textValue()));
    // Anything not above 0 ends the comparison: 0 is "(none)", and -1 means the text was not in
    // the list.
    CompareWithLine(chosen > 0 ? keys[static_cast<std::size_t>(chosen)] : std::string());
}

// The grid holds the sort column and direction, while the model does the ordering; both are set
// here so that they cannot disagree. Other methods read the order back from the grid to apply it
// again after a refill.
void CConnectionSummaryDlg::SortGrid(int column, bool ascending, bool redraw) {
    grid_->SetSortColumn(column);
    grid_->SetSortAscending(ascending);
    model_->SortRows(column, ascending);
    if (redraw) grid_->viewport()->update();
}

int CConnectionSummaryDlg::DisplayIndex() const { return display_->currentIndex(); }

// The box already shows the new entry when this runs, so both a cancelled date dialog and an empty
// result have to set it back to previousDisplay_. For example, going from 3 to a period without
// calls shows the message and returns to 3, with the rows never having changed.
void CConnectionSummaryDlg::OnDisplayChanged(int index) {
    if (index == static_cast<int>(ReportPeriod::Dates) && !AskDates()) {
        display_->setCurrentIndex(previousDisplay_);
        return;
    }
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
    // Has to come between the load and FillGrid: the costs must match the newly read records
    // before FillGrid updates the totals from them.
    UpdateComparison();
    // The current choice is applied again without asking anything, so Dates reuses the stored
    // range.
    if (!FillGrid(DisplayIndex())) {
        // Nothing of the current choice is left: every call is shown.
        if (!FillGrid(3)) return;
        // Moves along with the box, so that a later revert returns to what the grid really shows.
        previousDisplay_ = 3;
        display_->setCurrentIndex(3);
    }
    SortGrid(grid_->GetSortColumn(), grid_->GetSortAscending(), true);
}

void CConnectionSummaryDlg::OnHeaderClicked(int column) {
    if (column >= kReportColumnCount) return; // the comparison column has no order of its own
    // Each click reverses the current direction, also when it lands on another column: sorted
    // ascending by column 0, a click on column 2 sorts that one descending.
    SortGrid(column, !grid_->GetSortAscending(), true);
}

// The breakdown dialog gets a pointer to the record, not a copy. It is gone when RunModal returns,
// and the record must stay in history_ until then.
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

// The two flags decide; the grid and the menu's check marks are set from them. A click has already
// flipped the action's own mark, and setChecked here does not emit triggered, so the toggle
// handlers are not entered again. The grid and both actions must exist before the first call.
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

// Sets the sort column and direction without ordering the rows, which is why Open calls SortGrid
// afterwards. A column with no stored width keeps the one it has.
void CConnectionSummaryDlg::LoadGridSettings() {
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function. SaveGridSettings does the same.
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

// The OK button and File > Exit both come here, so both store the grid's settings before closing.
// Closing through reject does not pass this way.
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
    // Remembered only after a successful write, so a cancelled or failed export leaves the earlier
    // folder in place.
    app_.GetStore().writeString(kSettingsSection, kExportFolderValue,
                                QFileInfo(path).absolutePath().toStdString());
    ShowMessageBox(this, qs("Report grid successfully exported"), qs("Exported"),
                   MessageIcon::Information, MessageButtons::Ok);
}

QString CConnectionSummaryDlg::ExportFolder() const {
    // The folder of the last export while it is there, else the user's documents.
    const QString last = QString::fromStdString(
        app_.GetStore().readString(kSettingsSection, kExportFolderValue, ""));
    // The check also turns down a path that no longer exists or now names a file. The home folder
    // is the last resort, for when the documents folder is not there.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Prints from the grid itself, with the totals worked out afresh, the comparison included when one
// is on.
void CConnectionSummaryDlg::PrintGrid() { RunPrintJob(this, *grid_, windowTitle(), TotalsText()); }

void CConnectionSummaryDlg::PageSetup() {
    RunPageSetup(this);
    grid_->viewport()->update();
}

} // namespace tollwick
