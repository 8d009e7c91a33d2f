/*
 * Shows the general, log and limit settings for editing and stores them together on OK. The
 * constructor builds the controls, loads the stored values into members and widgets, and connects
 * the change signals last, so that loading does not count as a user's change. UpdateData takes the
 * way back, checking the typed numbers and copying the widgets into the members; accept writes
 * those members to the store when the check passes. The autostart entry lives outside the store
 * and is created or deleted separately, if the user touched its box.
 */
#include "ui/settings/settings_dlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/help.h"
#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/early_warning.h"
#include "platform/autostart.h"
#include "store/general_settings.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/wrapping_spin.h"

namespace tollwick {
namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

constexpr int kDefaultWarnPercent = 80; // offered when the warning is turned on

const DialogDesign kSettingsDesign{settings_controls::kWindow, {223, 173}};

std::vector<ControlDesign> SettingsControls() {
    namespace n = settings_controls;
    return {
        GroupBoxDesign("generalGroup", "General Settings:", {7, 7, 209, 47}),
        GroupBoxDesign("logGroup", "Log Settings:", {7, 60, 209, 47}),
        LabelDesign(n::kMaxLogLabel, settings_texts::kMaxLog, {21, 90, 100, 8}),
        GroupBoxDesign("limitGroup", "Limit Settings:", {7, 113, 209, 30}),
        LabelDesign(n::kWarnLabel, "% of a limit", {104, 127, 60, 8}),
        ColourButtonDesign(n::kOk, "OK", {42, 146, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kCancel, "Cancel", {121, 146, 60, 20}),
    };
}

} // namespace

// A nonzero autoRun creates the entry, zero deletes it. A failure is shown in a message box over
// the owner and is not returned, so callers go on either way. The message for a failed creation
// also carries the reason.
void UpdateStartupShortcut(int autoRun, QWidget* owner, const std::string& executable,
                           const std::string& entryPath) {
    const QString file = qs(kAutostartFileName);
    if (autoRun) {
        const AutostartResult result = CreateAutostartEntry(executable, entryPath);
        if (!result.ok)
            ShowMessageBox(owner,
                           qs(settings_texts::kCannotCreate)
                               .arg(file, qs(kAppTitle), QString::fromStdString(result.reason)),
                           qs(kAppTitle), MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (!DeleteAutostartEntry(entryPath).ok)
        ShowMessageBox(owner, qs(settings_texts::kCannotDelete).arg(file, qs(kAppTitle)),
                       qs(kAppTitle), MessageIcon::None, MessageButtons::Ok);
}

// Uses the running program and the standard entry path; the longer form lets a caller choose both.
void UpdateStartupShortcut(int autoRun, QWidget* owner) {
    UpdateStartupShortcut(autoRun, owner, RunningExecutablePath(), AutostartEntryPath());
}

CSettingsDlg::CSettingsDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kSettingsDesign.flags), store_(app.GetStore()),
      executable_(RunningExecutablePath()), entryPath_(AutostartEntryPath()) {
    const DialogBaseUnits units = SetUpDialog(*this, kSettingsDesign);
    setProperty(kDialogIdProperty, kDialogId);
    setWindowTitle(qs(settings_texts::kCaption));
    BuildControls(*this, SettingsControls(), units);
    // Comes after BuildControls because it looks up labels and buttons made there, and before the
    // loading below, which uses the widgets it creates.
    MakeControls(units);

    const std::string section(kSettingsSection);
    showMsg_ = store_.readInt(section, "ShowMsg", 0);
    autoPurge_ = store_.readInt(section, "AutoPurge", 1);
    autoRun_ = store_.readInt(section, "AutoRun", 0);
    maxLog_ = store_.readInt(section, "MaxLog", 500);
    showMsgBox_->setChecked(showMsg_ != 0);
    autoPurgeBox_->setChecked(autoPurge_ != 0);
    autoRunBox_->setChecked(autoRun_ != 0);
    maxLogSpin_->SetValue(maxLog_);
    EnableMaxLog();
    warnPercent_ = GetWarnPercent(store_);
    warnBox_->setChecked(warnPercent_ != 0);
    // A stored 0 means that the warning is off. The field then shows 80, so ticking the box starts
    // from a usable share instead of 0.
    warnSpin_->SetValue(warnPercent_ != 0 ? warnPercent_ : kDefaultWarnPercent);
    EnableWarnPercent();
    connect(warnBox_, &QCheckBox::toggled, this, [this] { EnableWarnPercent(); });

    // Every change of a box by the user counts as its click: a mouse click, the
    // space bar or a screen reader's toggle.
    connect(autoRunBox_, &QCheckBox::toggled, this, [this] { autoRunClicked_ = true; });
    // UpdateData may report a wrong number here, but its result is not used: the log field follows
    // the box in either case.
    connect(autoPurgeBox_, &QCheckBox::toggled, this, [this] {
        UpdateData();
        EnableMaxLog();
    });
}

void CSettingsDlg::MakeControls(DialogBaseUnits units) {
    auto check = [&](const char* name, const char* text, int x, int y, int w, int h) {
        auto* box = new QCheckBox(qs(text), this);
        box->setObjectName(qs(name));
        box->setAccessibleName(qs(text));
        PlaceInDialogUnits(*box, x, y, w, h, units);
        return box;
    };
    showMsgBox_ = check(settings_controls::kShowMsg, settings_texts::kShowMsg, 21, 19, 109, 10);
    autoRunBox_ = check(settings_controls::kAutoRun, settings_texts::kAutoRun, 21, 35, 184, 10);
    autoPurgeBox_ =
        check(settings_controls::kAutoPurge, settings_texts::kAutoPurge, 21, 73, 99, 10);

    maxLogLabel_ = FindControl<QLabel>(*this, settings_controls::kMaxLogLabel);
    // Designed for a narrower font: the label may take the room up to the field.
    const int room = DialogXToPixels(129, units) - maxLogLabel_->x() - 2;
    // The label starts at 21 units and the field at 129, which leaves 108 units less 2 pixels
    // against the designed 100. The height may grow without such a limit.
    maxLogLabel_->resize(
        std::min(room, std::max(maxLogLabel_->width(), maxLogLabel_->sizeHint().width())),
        std::max(maxLogLabel_->height(), maxLogLabel_->sizeHint().height()));
    maxLogEdit_ = new QLineEdit(this);
    maxLogEdit_->setObjectName(qs(settings_controls::kMaxLog));
    maxLogEdit_->setAccessibleName(QStringLiteral("Maximum number of log entries"));
    PlaceInDialogUnits(*maxLogEdit_, 129, 88, 42, 12, units);
    maxLogLabel_->setBuddy(maxLogEdit_);
    // The arrows start at 171, which is the field's 129 plus its width of 42, so they touch its
    // right edge. The range given here binds the arrows; typed text is checked against kTypedMin
    // in UpdateData.
    maxLogSpin_ =
        new WrappingSpin(*maxLogEdit_, DialogRectToPixels(171, 88, 12, 12, units), kSpinMin, kMax,
                         {settings_controls::kSpinUp, settings_controls::kSpinDown});

    warnBox_ = check(settings_controls::kWarnBox, "Warn at", 21, 126, 40, 10);
    // Replaces the name that check took from the visible text, because "Warn at" is incomplete
    // without the field and label that follow it on screen.
    warnBox_->setAccessibleName(QStringLiteral("Warn at a share of a limit"));
    warnEdit_ = new QLineEdit(this);
    warnEdit_->setObjectName(qs(settings_controls::kWarnPercent));
    warnEdit_->setAccessibleName(QStringLiteral("Warn at percent of a limit"));
    PlaceInDialogUnits(*warnEdit_, 64, 124, 26, 12, units);
    warnSpin_ = new WrappingSpin(*warnEdit_, DialogRectToPixels(90, 124, 12, 12, units),
                                 kFirstWarnPercent, kLastWarnPercent,
                                 {settings_controls::kWarnUp, settings_controls::kWarnDown});
    auto* warnLabel = FindControl<QLabel>(*this, settings_controls::kWarnLabel);
    warnLabel->setBuddy(warnEdit_);

    auto* ok = FindControl<CColourButton>(*this, settings_controls::kOk);
    auto* cancel = FindControl<CColourButton>(*this, settings_controls::kCancel);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Qt's default tab order is the order of creation, which would put OK and Cancel before the
    // boxes and fields made here. Each call continues from the widget the previous one ended with,
    // so a new control has to be linked into this chain.
    setTabOrder(showMsgBox_, autoRunBox_);
    setTabOrder(autoRunBox_, autoPurgeBox_);
    setTabOrder(autoPurgeBox_, maxLogEdit_);
    setTabOrder(maxLogEdit_, warnBox_);
    setTabOrder(warnBox_, warnEdit_);
    setTabOrder(warnEdit_, ok);
    setTabOrder(ok, cancel);
}

// Replaces the paths taken in the constructor. It has an effect if called before accept, which is
// where they are used.
void CSettingsDlg::SetAutostartTarget(const std::string& executable, const std::string& entryPath) {
    executable_ = executable;
    entryPath_ = entryPath;
}

void CSettingsDlg::EnableWarnPercent() { warnSpin_->SetEnabled(warnBox_->isChecked()); }

void CSettingsDlg::EnableMaxLog() {
    const bool on = autoPurgeBox_->isChecked();
    // The label is switched along with the field it describes.
    maxLogLabel_->setEnabled(on);
    maxLogSpin_->SetEnabled(on);
}

// Returns false after reporting the first wrong number and moving the focus to its field. The
// members for the check boxes are already updated by then, but nothing is written to the store
// here. The log number is checked before the warning share, so one call reports one problem at
// most.
bool CSettingsDlg::UpdateData() {
    showMsg_ = showMsgBox_->isChecked() ? 1 : 0;
    autoRun_ = autoRunBox_->isChecked() ? 1 : 0;
    autoPurge_ = autoPurgeBox_->isChecked() ? 1 : 0;
    bool ok = false;
    // toInt clears ok for empty text, for anything but a whole number and for a number too large
    // for an int, so all of these get the same message.
    const int value = maxLogEdit_->text().trimmed().toInt(&ok);
    QString problem;
    if (!ok)
        problem = qs(settings_texts::kNotInteger);
    else if (value < kTypedMin || value > kMax)
        problem = qs(settings_texts::kOutOfRange).arg(kTypedMin).arg(kMax);
    if (!problem.isEmpty()) {
        ShowMessageBox(this, problem, qs(kAppTitle), MessageIcon::Warning, MessageButtons::Ok);
        maxLogEdit_->setFocus();
        // With the text selected, the user can type the correction straight over it.
        maxLogEdit_->selectAll();
        return false;
    }
    maxLog_ = value;
    // Off is held as 0, and the share field is not read, so whatever it contains cannot keep the
    // dialog open.
    if (!warnBox_->isChecked()) {
        warnPercent_ = 0;
        return true;
    }
    const int percent = warnEdit_->text().trimmed().toInt(&ok);
    // Unlike the log number, text that is not a number gets the range message as well.
    if (!ok || percent < kFirstWarnPercent || percent > kLastWarnPercent) {
        ShowMessageBox(this,
                       qs(settings_texts::kOutOfRange).arg(kFirstWarnPercent).arg(kLastWarnPercent),
                       qs(kAppTitle), MessageIcon::Warning, MessageButtons::Ok);
        warnEdit_->setFocus();
        warnEdit_->selectAll();
        return false;
    }
    warnPercent_ = percent;
    return true;
}

void CSettingsDlg::accept() {
    // A failed check leaves the dialog open with the store unchanged.
    if (!UpdateData()) return;
    const std::string section(kSettingsSection);
    {
        // The batch ends with this block, before the autostart entry is handled and the dialog
        // closes.
        const StoreBatch batch(store_); // the dialog's OK is one rewrite of the store
        store_.writeInt(section, "ShowMsg", showMsg_);
        store_.writeInt(section, "AutoPurge", autoPurge_);
        store_.writeInt(section, "AutoRun", autoRun_);
        store_.writeInt(section, "MaxLog", maxLog_);
        // Off is no value at all, as a store from before the setting has it.
        if (warnPercent_ != 0 || GetWarnPercent(store_) != 0)
            store_.writeInt(section, kWarnPercentValue, warnPercent_);
    }
    // Without a click on the box the entry is left alone, even if other settings changed. Ticking
    // and unticking counts as a click too, and the final state decides. The dialog is still open
    // at this point and can own an error message; it closes afterwards even if the entry could not
    // be changed.
    if (autoRunClicked_) UpdateStartupShortcut(autoRun_, this, executable_, entryPath_);
    QDialog::accept();
}

} // namespace tollwick
