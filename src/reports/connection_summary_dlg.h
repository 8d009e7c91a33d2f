#pragma once
// The Connection Summary report (dialog 147 with menu 161): the calls of the
// call log in a sortable grid, filtered to a period by the Display box; from
// it the grid is copied, exported and printed, and a call's cost breakdown
// is opened.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "reporting/grid_settings.h"
#include "reporting/report_history.h"

class QComboBox;
class QLabel;
class QMenuBar;
class QAction;

namespace tollwick {

class CColourButton;
class CGridCtrl;
class CTollwickApp;
class ReportGridModel;

namespace summary_controls {
inline constexpr const char* kDialog = "connectionSummaryDialog";
inline constexpr const char* kGrid = "reportGrid";
inline constexpr const char* kDisplay = "displayBox";
inline constexpr const char* kDisplayLabel = "displayLabel";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kRefresh = "refreshButton";
inline constexpr const char* kPrint = "printButton";
inline constexpr const char* kExport = "exportButton";
inline constexpr const char* kMenuBar = "reportMenuBar";
inline constexpr const char* kExportAction = "exportReportAction";
inline constexpr const char* kPageSetupAction = "pageSetupAction";
inline constexpr const char* kPrintAction = "printAction";
inline constexpr const char* kExitAction = "exitAction";
inline constexpr const char* kCopyAction = "copyAction";
inline constexpr const char* kSelectAllAction = "selectAllAction";
inline constexpr const char* kAutoFitAction = "autoFitAction";
inline constexpr const char* kHorizontalLinesAction = "horizontalLinesAction";
inline constexpr const char* kVerticalLinesAction = "verticalLinesAction";
inline constexpr const char* kTotals = "totalsLine";
inline constexpr const char* kCompareAction = "compareAction";
inline constexpr const char* kDatesDialog = "reportDatesDialog";
inline constexpr const char* kFromDate = "fromDate";
inline constexpr const char* kToDate = "toDate";
inline constexpr const char* kCompareDialog = "compareLineDialog";
} // namespace summary_controls

class CConnectionSummaryDlg : public QDialog {
    Q_OBJECT

public:
    explicit CConnectionSummaryDlg(CTollwickApp& app, QWidget* parent = nullptr);
    ~CConnectionSummaryDlg() override;

    // Reads the log and fills the grid; false (the messages shown) when there
    // is no history to view: the report is then not to be shown.
    bool Open();

    bool LoadHistory(bool showErrors);
    bool FillGrid(int filterIndex);
    bool PassesFilter(DateTime startTime, DateTime now, int filterIndex) const;
    void SortGrid(int column, bool ascending, bool redraw);
    void ShowCostBreakdown(const CallRecord& record);
    void LoadGridSettings();
    void SaveGridSettings();

    // Menu and button commands.
    void OnRefresh();
    void OnDisplayChanged(int index);
    void OnHeaderClicked(int column);
    void OnToggleHorizontalLines();
    void OnToggleVerticalLines();
    void OnAutoFit();
    void OnOk();
    // Export and printing (hooks until they are built here).
    void ExportGrid();
    QString ExportFolder() const;
    void PrintGrid();
    void PageSetup();

    // The Display box's "Dates..." range (both ends included).
    void SetDates(DateTime from, DateTime to);
    // Options > Compare with phone line: each call's cost under the line
    // (its key; empty removes the column) beside its own, and both totals.
    void CompareWithLine(const std::string& phoneLineKey);
    void OnCompare();
    // "N calls, total time ..., total cost ..." of the rows shown.
    QString TotalsText() const;

    CGridCtrl& Grid() const { return *grid_; }
    ReportGridModel& Model() const { return *model_; }
    const ReportHistory& History() const { return history_; }
    int DisplayIndex() const;

private:
    // The Display box's filter at the index, with the bill's start day and
    // the dates asked for; nothing for an index past the box's entries.
    std::optional<ReportFilter> FilterAt(int filterIndex) const;
    void BuildMenu();
    void ApplyGridLines();
    bool AskDates();
    void UpdateTotals();
    void UpdateComparison();

    CTollwickApp& app_;
    ReportHistory history_;
    ReportGridModel* model_ = nullptr;
    CGridCtrl* grid_ = nullptr;
    QComboBox* display_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QAction* horizontalLines_ = nullptr;
    QAction* verticalLines_ = nullptr;
    QLabel* totals_ = nullptr;
    int previousDisplay_ = 3;
    int billStartDay_ = 1;
    std::optional<DateTime> fromDate_;
    std::optional<DateTime> toDate_;
    std::string compareLine_; // the key, empty when not comparing
    std::string compareName_;
    std::vector<float> compareCosts_;   // by record index
    std::vector<bool> compareDefaults_; // priced by the default tariff, by record index
    bool showHorizontal_ = true;
    bool showVertical_ = true;
};

} // namespace tollwick
