#pragma once
// The Connection Summary report (dialog 147 with menu 161): the calls of the
// call log in a sortable grid, filtered to a period by the Display box; from
// it the grid is copied, exported and printed, and a call's cost breakdown
// is opened.

#include <QDialog>

#include "reporting/grid_settings.h"
#include "reporting/report_history.h"

class QComboBox;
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

    CGridCtrl& Grid() const { return *grid_; }
    ReportGridModel& Model() const { return *model_; }
    const ReportHistory& History() const { return history_; }
    int DisplayIndex() const;

private:
    void BuildMenu();
    void ApplyGridLines();

    CTollwickApp& app_;
    ReportHistory history_;
    ReportGridModel* model_ = nullptr;
    CGridCtrl* grid_ = nullptr;
    QComboBox* display_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QAction* horizontalLines_ = nullptr;
    QAction* verticalLines_ = nullptr;
    int previousDisplay_ = 3;
    bool showHorizontal_ = true;
    bool showVertical_ = true;
};

} // namespace tollwick
