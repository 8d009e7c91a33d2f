/*
 * Shows one call's total cost and a chart of it. SetRecord keeps only a pointer, and the first
 * showEvent fills the label and the chart from it; once that has happened, another SetRecord fills
 * them again at once. The record must therefore stay alive while the dialog uses it.
 */
#include "reports/cost_breakdown_dlg.h"

#include <QFrame>
#include <QLabel>

#include "app/tollwick_app.h"
#include "costing/currency.h"
#include "costing/key_colours.h"
#include "reports/cost_breakdown_view.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {

namespace {

using namespace cost_breakdown_controls;

const DialogDesign kDesign{"costBreakdownDialog", {412, 143}};
// In dialog units like the design above; the chart itself is sized from the frame's pixels.
constexpr QRect kChartRect{5, 5, 400, 105};

std::vector<ControlDesign> Controls() {
    return {
        LabelDesign("totalCostLabel", "Total Cost:", {7, 120, 42, 8},
                    Qt::AlignLeft | Qt::AlignVCenter),
        ValueFieldDesign(kTotalCost, "Total cost", {52, 120, 120, 8},
                         Qt::AlignLeft | Qt::AlignVCenter, 0, "Cost"),
        ColourButtonDesign(kOk, "OK", {355, 116, 50, 20}, {}, kDefault),
    };
}

} // namespace

CCostBreakdownDlg::CCostBreakdownDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kDesign);
    setWindowTitle("Cost Breakdown");
    auto* frame = new QFrame(this);
    frame->setObjectName(kChartFrame);
    frame->setAccessibleName("Chart");
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    PlaceInDialogUnits(*frame, kChartRect.x(), kChartRect.y(), kChartRect.width(),
                       kChartRect.height(), units);
    BuildControls(*this, Controls(), units);
    totalCost_ = FindControl<QLabel>(*this, kTotalCost);
    connect(FindControl<CColourButton>(*this, kOk), &QPushButton::clicked, this, &QDialog::accept);

    // The chart fills the frame inside its thin border.
    chart_ = new CCostBreakdownView(frame);
    chart_->setGeometry(frame->contentsRect());
}

void CCostBreakdownDlg::SetRecord(const CallRecord* record) {
    record_ = record;
    if (initialised_) OnInitDialog();
}

// A show event comes each time the dialog is shown, so the flag limits the filling to the first.
void CCostBreakdownDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Without a record the total is left blank and the chart is given null. The colours are read from
// the store on every fill and set before OnInitialUpdate.
void CCostBreakdownDlg::OnInitDialog() {
    totalCost_->setText(QString::fromStdString(record_ ? CurrencyText(record_->cost) : ""));
    chart_->SetKeyColours(LoadKeyColours(app_.GetStore()));
    chart_->SetRecord(record_);
    chart_->OnInitialUpdate();
}

} // namespace tollwick
