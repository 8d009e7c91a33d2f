#pragma once
// The Cost Limit dialog (dialog 155): no limit, an hours limit or a cost limit
// for the call type shown in Call Details, which bands count toward it and
// when the totals restart. Works on copies; the caller takes them back on OK.

#include <QDialog>

#include "platform/duration.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tollwick {

class CColourButton;
class CCurrencyEdit;
class CTollwickApp;
class WrappingSpin;

namespace cost_limit_controls {
inline constexpr const char* kDialog = "costLimitDialog";
inline constexpr const char* kNoLimit = "noLimitRadio";
inline constexpr const char* kHoursLimit = "hoursLimitRadio";
inline constexpr const char* kCostLimit = "costLimitRadio";
inline constexpr const char* kTotalLabel = "totalLabel";
inline constexpr const char* kLimitLabel = "limitLabel";
inline constexpr const char* kTotalHours = "totalHours";
inline constexpr const char* kTotalCost = "totalCost";
inline constexpr const char* kCostLimitField = "costLimit";
inline constexpr const char* kHoursLimitField = "hoursLimit";
inline constexpr const char* kSpinUp = "hoursUp";
inline constexpr const char* kSpinDown = "hoursDown";
inline constexpr const char* kPeak = "peakCounted";
inline constexpr const char* kOffPeak = "offPeakCounted";
inline constexpr const char* kWeekend = "weekendCounted";
inline constexpr const char* kOther = "otherCounted";
inline constexpr const char* kMonthly = "monthlyRadio";
inline constexpr const char* kWeekly = "weeklyRadio";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kCancel = "cancelButton";
inline constexpr const char* kReset = "resetButton";
} // namespace cost_limit_controls

struct CostLimitValues {
    int limitType = 0;
    float totalCost = 0.0f;
    float costLimit = 0.0f;
    TimeSpan totalHours;
    int hoursLimit = 1;
    int resetMode = 0;
    int countedBands = 0; // bit 1 Peak, 2 Off-Peak, 4 Weekend, 8 Other
};

class CCostLimitDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinHours = 1;
    static constexpr int kMaxHours = 300;

    CCostLimitDlg(CTollwickApp& app, const CostLimitValues& values, QWidget* parent = nullptr);

    // The edited values (read on OK; the totals are the caller's own).
    const CostLimitValues& Values() const { return values_; }
    bool ResetRequested() const { return resetRequested_; }

    void accept() override;
    void OnLimitTypeClicked();
    void OnReset();

private:
    void MakeControls();
    // Reads the controls into the values; false when the hours limit is refused.
    bool ReadControls();
    void ShowValues();
    void ApplyLimitType(bool opening);

    CTollwickApp& app_;
    CostLimitValues values_;
    bool resetRequested_ = false;
    bool showing_ = false; // the values are being put into the controls
    QRadioButton* types_[3]{};
    QRadioButton* modes_[2]{};
    QCheckBox* bands_[4]{};
    QLabel* totalLabel_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QLineEdit* totalHours_ = nullptr;
    CCurrencyEdit* totalCost_ = nullptr;
    CCurrencyEdit* costLimit_ = nullptr;
    QLineEdit* hoursLimit_ = nullptr;
    WrappingSpin* hoursSpin_ = nullptr;
    CColourButton* reset_ = nullptr;
};

} // namespace tollwick
