#pragma once
// The Call Details dialog (dialog 133): the tariff of each call type on the
// current phone line, its rates, minimum call cost and week chart of rate
// bands drawn with the mouse or the keyboard, and its cost limit. It owns the schedule of the
// call type shown; the Apply button marks unsaved changes.

#include <QDialog>
#include <QPointer>

#include <array>
#include <string>

#include "costing/key_colours.h"
#include "costing/range_tool.h"
#include "costing/rate_schedule.h"

class QComboBox;
class QKeyEvent;
class QLabel;

namespace tollwick {

class CallTypeListModel;
class ChartPanel;
class CColourButton;
class CCurrencyEdit;
class CTollwickApp;

namespace call_details_controls {
inline constexpr const char* kDialog = "callDetailsDialog";
inline constexpr const char* kCallTypes = "callTypeList";
inline constexpr const char* kOtherCallTypes = "otherCallTypesButton";
inline constexpr const char* kRatesGroup = "ratesGroup";
inline constexpr const char* kPeakRate = "peakRate";
inline constexpr const char* kOffPeakRate = "offPeakRate";
inline constexpr const char* kWeekendRate = "weekendRate";
inline constexpr const char* kOtherRate = "otherRate";
inline constexpr const char* kMinCallCost = "minCallCost";
inline constexpr const char* kCostLimit = "costLimitButton";
inline constexpr const char* kChangeKeyColours = "changeKeyColoursButton";
inline constexpr std::array<const char*, 7> kDayBars = {"mondayBar",   "tuesdayBar", "wednesdayBar",
                                                        "thursdayBar", "fridayBar",  "saturdayBar",
                                                        "sundayBar"};
inline constexpr const char* kWeekChart = "weekChart";
inline constexpr std::array<const char*, 4> kKeySquares = {"peakKey", "offPeakKey", "weekendKey",
                                                           "otherKey"};
inline constexpr const char* kInstruction = "instruction";
inline constexpr const char* kTimeAtCursor = "timeAtCursor";
inline constexpr const char* kStatus = "rangeStatus";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kApply = "applyButton";
inline constexpr const char* kCancel = "cancelButton";
} // namespace call_details_controls

class CCallDetailsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CCallDetailsDlg(CTollwickApp& app, QWidget* parent = nullptr);
    ~CCallDetailsDlg() override;

    const RateSchedule& Schedule() const { return schedule_; }
    // The key of the call type shown.
    const std::string& ShownKey() const { return shownKey_; }
    const RangeTool& Tool() const { return tool_; }
    // The keyboard cursor over the chart.
    DaySlot ChartCursor() const { return cursor_; }
    // The sub-dialog open now, if any.
    QDialog* OpenSubDialog() const { return sub_; }

    void OnOk();
    void OnApply();
    void OnSelectionChange();
    void OnOtherCallTypes();
    void OnCostLimit();
    void OnChangeKeyColours();
    // A left click at a point of the dialog: the range tool's step.
    void ClickChart(QPoint at);
    // The time under a point of a day bar (when it is over one).
    void TrackCursor(QPoint at);

public Q_SLOTS:
    // An open sub-dialog is closed first.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    // The call types, the selection kept (by its text) or "Local Call".
    void FillList();
    void SelectName(const std::string& name);
    std::string SelectedKey() const;
    void Load(const std::string& key);
    void Save(const std::string& key);
    void ShowTexts();
    // The chart's accessible description: the cursor, the drawing, the keys.
    void SpeakChart();
    // The range tool's steps, for a click or a key.
    void PickKey(RateBand band);
    void PickSlot(DaySlot at);
    bool ChartKey(const QKeyEvent& event);
    void MoveChartCursor(DaySlot to);
    void RepaintChart();
    void ApplyDrawnRange();
    void CancelDrawing();
    void SetChanged();
    int RunSub(QDialog& dialog);
    std::array<ChartRect, kDaysPerWeek> BarRects() const;
    std::array<ChartRect, kBandCount> KeyRects() const;

    CTollwickApp& app_;
    std::string line_;
    RateSchedule schedule_;
    std::string shownKey_;
    std::string shownName_;
    KeyColours colours_ = kDefaultKeyColours;
    RangeTool tool_;
    DaySlot cursor_;
    bool loading_ = false;

    QComboBox* list_ = nullptr;
    CallTypeListModel* rows_ = nullptr;
    // The amount fields: the rates in band order, then the minimum call cost.
    std::array<CCurrencyEdit*, kBandCount + 1> amounts_{};
    ChartPanel* chart_ = nullptr;
    std::array<QWidget*, kDaysPerWeek> bars_{};
    std::array<QWidget*, kBandCount> keys_{};
    QLabel* instruction_ = nullptr;
    QLabel* timeAtCursor_ = nullptr;
    QLabel* status_ = nullptr;
    CColourButton* ok_ = nullptr;
    CColourButton* apply_ = nullptr;
    QPointer<QDialog> sub_;
};

} // namespace tollwick
