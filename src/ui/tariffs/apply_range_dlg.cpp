/*
 * Asks which days a drawn range is meant for, using four radio buttons whose index in radios_ is
 * also the number cast to ApplyChoice on OK. The constructor builds them and checks the first; the
 * caller then narrows the copy choices with SetOptions, runs the dialog and reads Choice.
 */
#include "ui/tariffs/apply_range_dlg.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "app/tollwick_app.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

const DialogDesign kApplyRangeDesign{apply_range_controls::kDialog, {186, 110}};

std::vector<ControlDesign> ApplyRangeControls() {
    namespace n = apply_range_controls;
    return {
        LabelDesign("questionLabel",
                    "How would you like to apply the chosen range:", {7, 7, 172, 8}),
        ColourButtonDesign(n::kOk, "OK", {28, 83, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kCancel, "Cancel", {98, 83, 60, 20}),
    };
}

} // namespace

CApplyRangeDlg::CApplyRangeDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kApplyRangeDesign.flags) {
    (void)app;
    const DialogBaseUnits units = SetUpDialog(*this, kApplyRangeDesign);
    setWindowTitle(QStringLiteral("Apply Range"));
    namespace n = apply_range_controls;
    // These names, the texts below and the ApplyChoice values must stay in the same order, as one
    // index links them.
    const char* names[] = {n::kSelectedDays, n::kAllWeekDays, n::kBothWeekendDays, n::kAllDays};
    const char* texts[] = {"To the selected day(s) only", "To all week days similarly",
                           "To both weekend days similarly", "To all days similarly"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), this);
        radio->setObjectName(QString::fromUtf8(names[i]));
        radio->setAccessibleName(QString::fromUtf8(texts[i]));
        // The rows start at 21, 35, 49 and 63 units, so the last ends at 73, above the buttons at
        // 83.
        PlaceInDialogUnits(*radio, 21, 21 + 14 * i, 150, 10, units);
        group->addButton(radio, i);
        radios_[i] = radio;
    }
    radios_[0]->setChecked(true);
    BuildControls(*this, ApplyRangeControls(), units);
    auto* ok = FindControl<CColourButton>(*this, n::kOk);
    connect(ok, &QPushButton::clicked, this, &CApplyRangeDlg::accept);
    connect(FindControl<CColourButton>(*this, n::kCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    radios_[0]->setFocus();
}

void CApplyRangeDlg::SetOptions(ApplyOptions options) {
    radios_[1]->setEnabled(options.allWeekDays);
    radios_[2]->setEnabled(options.bothWeekendDays);
    radios_[3]->setEnabled(options.allDays);
}

void CApplyRangeDlg::accept() {
    // A button that is checked but disabled is passed over, and choice_ then keeps its earlier
    // value, at first SelectedDays.
    for (int i = 0; i < 4; ++i)
        if (radios_[i]->isChecked() && radios_[i]->isEnabled())
            choice_ = static_cast<ApplyChoice>(i);
    QDialog::accept();
}

} // namespace tollwick
