#pragma once
// "Cost Breakdown": how one logged call was priced, as a chart of its
// segments with the call's total cost under it.

#include <QDialog>

#include "calllog/call_record.h"

class QLabel;

namespace tollwick {

class CCostBreakdownView;
class CTollwickApp;

namespace cost_breakdown_controls {
inline constexpr const char* kChartFrame = "chartFrame";
inline constexpr const char* kTotalCost = "totalCost";
inline constexpr const char* kOk = "okButton";
} // namespace cost_breakdown_controls

class CCostBreakdownDlg : public QDialog {
    Q_OBJECT
public:
    CCostBreakdownDlg(CTollwickApp& app, QWidget* parent = nullptr);

    // Borrowed: the report keeps the record while the dialog runs.
    void SetRecord(const CallRecord* record);

    CCostBreakdownView* Chart() const { return chart_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    CTollwickApp& app_;
    const CallRecord* record_ = nullptr;
    CCostBreakdownView* chart_ = nullptr;
    QLabel* totalCost_ = nullptr;
    bool initialised_ = false;
};

} // namespace tollwick
