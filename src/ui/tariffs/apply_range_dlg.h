#pragma once
// The Apply Range dialog (dialog 138): how a range drawn on the week chart is
// applied, to the days drawn on or copied to other days.

#include <QDialog>

#include <array>

#include "costing/range_tool.h"

class QRadioButton;

namespace tollwick {

class CTollwickApp;

namespace apply_range_controls {
inline constexpr const char* kDialog = "applyRangeDialog";
inline constexpr const char* kSelectedDays = "selectedDaysRadio";
inline constexpr const char* kAllWeekDays = "allWeekDaysRadio";
inline constexpr const char* kBothWeekendDays = "bothWeekendDaysRadio";
inline constexpr const char* kAllDays = "allDaysRadio";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kCancel = "cancelButton";
} // namespace apply_range_controls

class CApplyRangeDlg : public QDialog {
    Q_OBJECT

public:
    explicit CApplyRangeDlg(CTollwickApp& app, QWidget* parent = nullptr);

    // Which copy choices can be taken; the selected days always can.
    void SetOptions(ApplyOptions options);
    // The choice taken on OK.
    ApplyChoice Choice() const { return choice_; }

    void accept() override;

private:
    std::array<QRadioButton*, 4> radios_{};
    ApplyChoice choice_ = ApplyChoice::SelectedDays;
};

} // namespace tollwick
