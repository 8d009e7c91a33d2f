/*
 * Edits one set of limit values: the limit type, how often the totals restart, the bands counted
 * and the limit itself. The dialog works on values_: ShowValues puts it into the controls and
 * ReadControls takes it back, while showing_ keeps the filling of the controls from passing for a
 * user's choice. A change of limit type reads the controls, zeroes the totals and swaps between an
 * hours layout and a cost layout that share the same place. OK closes the dialog only when
 * ReadControls accepts the hours limit.
 */
#include "ui/tariffs/cost_limit_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/currency_edit.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/wrapping_spin.h"

namespace tollwick {
namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

const DialogDesign kCostLimitDesign{cost_limit_controls::kDialog, {220, 190}};

// The texts of the total and limit labels do not last: ApplyLimitType(true) in the constructor
// gives both their hours or cost wording. The radios, check boxes and hours fields are made in the
// constructor instead.
std::vector<ControlDesign> CostLimitControls() {
    namespace n = cost_limit_controls;
    return {
        GroupBoxDesign("limitTypeGroup", "Call Limit Type", {7, 7, 100, 56}),
        GroupBoxDesign("resetModeGroup", "Reset Mode", {113, 7, 100, 56}),
        GroupBoxDesign("accumulatedGroup", "Accumulated Settings", {7, 68, 206, 90}),
        LabelDesign(n::kTotalLabel, "Current Total:", {12, 82, 52, 8}, Qt::AlignRight),
        AmountFieldDesign(n::kTotalCost, "Total cost", {68, 80, 60, 12}),
        LabelDesign(n::kLimitLabel, "Limit:", {12, 100, 52, 8}, Qt::AlignRight),
        AmountFieldDesign(n::kCostLimitField, "Cost limit", {68, 98, 60, 12}),
        ColourButtonDesign(n::kReset, "&Reset", {68, 120, 60, 20}),
        ColourButtonDesign(n::kOk, "OK", {45, 164, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kCancel, "Cancel", {115, 164, 60, 20}),
    };
}

} // namespace

CCostLimitDlg::CCostLimitDlg(CTollwickApp& app, const CostLimitValues& values, QWidget* parent)
    : QDialog(parent, kCostLimitDesign.flags), app_(app), values_(values) {
    const DialogBaseUnits units = SetUpDialog(*this, kCostLimitDesign);
    setWindowTitle(QStringLiteral("Cost Limit"));
    BuildControls(*this, CostLimitControls(), units);
    namespace n = cost_limit_controls;
    totalLabel_ = FindControl<QLabel>(*this, n::kTotalLabel);
    limitLabel_ = FindControl<QLabel>(*this, n::kLimitLabel);
    totalCost_ = FindControl<CCurrencyEdit>(*this, n::kTotalCost);
    costLimit_ = FindControl<CCurrencyEdit>(*this, n::kCostLimitField);
    reset_ = FindControl<CColourButton>(*this, n::kReset);
    totalCost_->setEnabled(false);
    if (values_.limitType == 0) values_.countedBands = 0xF; // a new limit counts every band

    // All five radios have the dialog as parent, so Qt would treat them as one exclusive set. The
    // two button groups keep a choice of reset mode from clearing the limit type.
    auto radio = [&](const char* name, const char* text, int x, int y, QButtonGroup* group,
                     int id) {
        auto* button = new QRadioButton(qs(text), this);
        button->setObjectName(qs(name));
        button->setAccessibleName(QString(qs(text)).remove(QLatin1Char('&')));
        PlaceInDialogUnits(*button, x, y, 92, 10, units);
        group->addButton(button, id);
        return button;
    };
    auto* typeGroup = new QButtonGroup(this);
    types_[0] = radio(n::kNoLimit, "&Don't limit cost", 14, 19, typeGroup, 0);
    types_[1] = radio(n::kHoursLimit, "Limit by &Hours", 14, 33, typeGroup, 1);
    types_[2] = radio(n::kCostLimit, "Limit by &Cost", 14, 47, typeGroup, 2);
    auto* modeGroup = new QButtonGroup(this);
    modes_[0] = radio(n::kMonthly, "Per &Month (1st of month)", 118, 22, modeGroup, 0);
    modes_[1] = radio(n::kWeekly, "Per &Week (Monday)", 118, 40, modeGroup, 1);
    const char* bandNames[] = {n::kPeak, n::kOffPeak, n::kWeekend, n::kOther};
    const char* bandTexts[] = {"&Peak Rate", "&Off-Peak Rate", "&Weekend Rate", "&Other Rate"};
    // The index is also the bit number in countedBands, so both arrays must stay in the order
    // Peak, Off-Peak, Weekend, Other.
    for (int band = 0; band < 4; ++band) {
        auto* box = new QCheckBox(qs(bandTexts[band]), this);
        box->setObjectName(qs(bandNames[band]));
        box->setAccessibleName(QString(qs(bandTexts[band])).remove(QLatin1Char('&')));
        PlaceInDialogUnits(*box, 140, 80 + 18 * band, 68, 10, units);
        bands_[band] = box;
    }

    // The hours layout takes the rectangles of the cost layout.
    totalHours_ = new QLineEdit(this);
    totalHours_->setObjectName(qs(n::kTotalHours));
    totalHours_->setAccessibleName(QStringLiteral("Total hours"));
    totalHours_->setGeometry(totalCost_->geometry());
    totalHours_->setEnabled(false);
    const QRect limit = costLimit_->geometry();
    const int spinWidth = DialogXToPixels(10, units);
    hoursLimit_ = new QLineEdit(this);
    hoursLimit_->setObjectName(qs(n::kHoursLimitField));
    hoursLimit_->setAccessibleName(QStringLiteral("Hours limit"));
    // The spin buttons take their width off the right end of the cost field's rectangle. With a
    // field 60 pixels wide from x = 100 and a spin width of 10, the edit covers 100 to 149 and the
    // buttons start at 159 + 1 - 10 = 150.
    hoursLimit_->setGeometry(limit.adjusted(0, 0, -spinWidth, 0));
    hoursSpin_ = new WrappingSpin(
        *hoursLimit_, QRect(limit.right() + 1 - spinWidth, limit.top(), spinWidth, limit.height()),
        kMinHours, kMaxHours, {n::kSpinUp, n::kSpinDown});

    // A click, the arrow keys and a screen reader's action all check a radio.
    connect(typeGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // One click toggles two radios, the old one off and the new one on, and only the second
        // counts. Without the showing_ test, ShowValues would set this off halfway through and
        // half-filled controls would be read back into values_.
        if (checked && !showing_) OnLimitTypeClicked();
    });
    connect(reset_, &QPushButton::clicked, this, &CCostLimitDlg::OnReset);
    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &CCostLimitDlg::accept);
    connect(FindControl<CColourButton>(*this, n::kCancel), &QPushButton::clicked, this,
            &QDialog::reject);

    // Comes after every control is made, since it enables, labels and fills them.
    ApplyLimitType(true);
    // The keyboard starts on the chosen limit type, never on Reset, so that
    // Enter at once cannot zero the totals.
    types_[std::clamp(values_.limitType, 0, 2)]->setFocus();
}

// A limit type outside 0 to 2 checks the nearest radio, and a reset mode other than 1 checks the
// monthly one; values_ itself is left as it is.
void CCostLimitDlg::ShowValues() {
    showing_ = true;
    types_[std::clamp(values_.limitType, 0, 2)]->setChecked(true);
    modes_[values_.resetMode == 1 ? 1 : 0]->setChecked(true);
    for (int band = 0; band < 4; ++band)
        bands_[band]->setChecked((values_.countedBands & (1 << band)) != 0);
    totalCost_->SetAmount(values_.totalCost);
    costLimit_->SetAmount(values_.costLimit);
    totalHours_->setText(QString::fromStdString(FormatDuration(values_.totalHours)));
    hoursSpin_->SetValue(values_.hoursLimit);
    showing_ = false;
}

// Writes the values as it goes, with hoursLimit last: after a refusal the other fields are already
// updated and only the hours limit keeps its old value. The hours text is checked whichever limit
// type is chosen.
bool CCostLimitDlg::ReadControls() {
    for (int type = 0; type < 3; ++type)
        if (types_[type]->isChecked()) values_.limitType = type;
    values_.resetMode = modes_[1]->isChecked() ? 1 : 0;
    int flags = 0;
    // Peak and Weekend ticked give 1 | 4 = 5.
    for (int band = 0; band < 4; ++band)
        if (bands_[band]->isChecked()) flags |= 1 << band;
    values_.countedBands = flags;
    costLimit_->ReadBackIfChanged();
    values_.costLimit = costLimit_->GetAmount();
    bool number = false;
    // An empty text, letters, a fraction or a number too large for an int fails here and gets the
    // first message; 0 and 301 get the second, while 1 and 300 pass.
    const int hours = hoursLimit_->text().toInt(&number);
    QString problem;
    if (!number)
        problem = QStringLiteral("Please enter an integer.");
    else if (hours < kMinHours || hours > kMaxHours)
        problem = QStringLiteral("Please enter an integer between %1 and %2.")
                      .arg(kMinHours)
                      .arg(kMaxHours);
    if (!problem.isEmpty()) {
        ShowMessageBox(this, problem, qs(kAppTitle), MessageIcon::Warning, MessageButtons::Ok);
        hoursLimit_->setFocus();
        hoursLimit_->selectAll();
        return false;
    }
    values_.hoursLimit = hours;
    return true;
}

// With opening set, the layout is chosen even when there is no limit, and is then the cost one.
// Later, a change to no limit keeps the layout last shown, so going from hours to none leaves the
// hours fields in place.
void CCostLimitDlg::ApplyLimitType(bool opening) {
    const bool limited = values_.limitType != 0;
    for (QWidget* control : {static_cast<QWidget*>(costLimit_), static_cast<QWidget*>(modes_[0]),
                             static_cast<QWidget*>(modes_[1]), static_cast<QWidget*>(limitLabel_),
                             static_cast<QWidget*>(totalLabel_)})
        control->setEnabled(limited);
    for (QCheckBox* box : bands_) box->setEnabled(limited);
    if (limited || opening) {
        const bool hours = values_.limitType == 1;
        SetShownText(*totalLabel_,
                     hours ? QStringLiteral("Total Hours:") : QStringLiteral("Total Cost:"));
        SetShownText(*limitLabel_,
                     hours ? QStringLiteral("Limit Hours:") : QStringLiteral("Limit Cost:"));
        hoursSpin_->SetVisible(hours);
        totalHours_->setVisible(hours);
        costLimit_->setVisible(!hours);
        totalCost_->setVisible(!hours);
    }
    ShowValues();
}

// The old type is kept first because ReadControls overwrites it. If 500 is typed as the hours
// limit and Cost is then chosen, the message appears, the type still becomes 2, the totals are
// zeroed, and ShowValues puts the last accepted hours limit back in the field.
void CCostLimitDlg::OnLimitTypeClicked() {
    const int old = values_.limitType;
    ReadControls(); // a refused hours limit still lets the type change go on
    if (values_.limitType != old) OnReset();
    ApplyLimitType(false);
}

// Runs for the Reset button and for a change of limit type. The request flag stays set for the
// life of the dialog, even if the user returns to the first type, because the totals in values_
// are already gone.
void CCostLimitDlg::OnReset() {
    resetRequested_ = true;
    reset_->setEnabled(false);
    values_.totalCost = 0.0f;
    values_.totalHours = TimeSpan();
    totalCost_->SetAmount(0.0f);
    totalHours_->setText(QString::fromStdString(FormatDuration(values_.totalHours)));
}

void CCostLimitDlg::accept() {
    if (!ReadControls()) return;
    QDialog::accept();
}

} // namespace tollwick
