/*
 * Runs two dialogs over one store: the manager edits the phone lines in use, the other restores
 * deleted ones. A list row pairs a line's name with its store slot, and the handlers pass that
 * slot to the store functions. They write to the store first, then adjust the rows, then bring the
 * buttons into line with the new state. Selecting a row also loads that line's bill start day,
 * with the field's signals blocked so that showing a value does not store it. After the restoring
 * dialog closes, the manager rebuilds its list from the store and looks up its former selection by
 * name.
 */
#include "ui/managers/phone_line_manager_dlg.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>

#include "app/main_window_link.h"
#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/limit_period.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "store/config_store.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/input_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

const DialogDesign kManagerDesign{line_manager_controls::kDialog, {204, 189}};
const DialogDesign kUndeleteDesign{undelete_lines_controls::kDialog, {204, 126}};
const Rgb kWhite{255, 255, 255};

// The list and the bill day field are missing from this table because the constructor makes them
// itself. Delete starts disabled; UpdateButtons sets its real state at the end of construction.
std::vector<ControlDesign> ManagerControls() {
    namespace n = line_manager_controls;
    return {
        ColourButtonDesign(n::kOk, "&OK", {137, 7, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kAdd, "&Add", {137, 34, 60, 20},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, kWhite}),
        ColourButtonDesign(n::kDelete, "&Delete", {137, 61, 60, 20},
                           {{0, 153, 0}, {102, 51, 102}, {0, 51, 0}, kWhite}, kDisabled),
        ColourButtonDesign(n::kRename, "&Rename", {137, 88, 60, 20},
                           {{0, 0, 255}, {153, 153, 0}, {0, 0, 51}, kWhite}),
        ColourButtonDesign(n::kSetCurrent, "Set &Current", {137, 115, 60, 20},
                           {{255, 153, 0}, {0, 51, 102}, {51, 51, 0}, kWhite}),
        ColourButtonDesign(n::kUndelete, "&Undelete", {137, 142, 60, 20},
                           {{153, 153, 0}, {51, 51, 102}, {51, 51, 0}, kWhite}),
        LabelDesign(n::kBillDayLabel, "&Bill starts on day:", {7, 172, 66, 8}),
    };
}

std::vector<ControlDesign> UndeleteControls() {
    namespace n = undelete_lines_controls;
    return {
        ColourButtonDesign(n::kOk, "OK", {137, 7, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kUndelete, "&Undelete", {137, 34, 60, 20}),
    };
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The dialog is passed as parent and so owns the list; callers keep a plain pointer and must not
// delete it. The rectangle is in dialog units and is scaled by the units that SetUpDialog
// returned.
CCallTypeList* MakeLineList(QDialog& dialog, const char* name, const char* accessibleName,
                            QRect rect, DialogBaseUnits units) {
    auto* list = new CCallTypeList(&dialog);
    list->setObjectName(QString::fromUtf8(name));
    list->setAccessibleName(QString::fromUtf8(accessibleName));
    PlaceInDialogUnits(*list, rect.x(), rect.y(), rect.width(), rect.height(), units);
    return list;
}

// Every slot whose deleted state is as asked and whose name is not empty.
void FillLines(CCallTypeList& list, ConfigStore& store, bool deleted) {
    // Clearing first makes this a full refill, so FillList can call it again without doubling
    // rows.
    list.Model().SetRows({});
    for (int slot : ExistingPhoneLineSlots(store)) {
        if (IsLineDeleted(store, PhoneLineKey(slot)) != deleted) continue;
        const std::string name = GetPhoneLineName(store, slot);
        if (!name.empty()) list.Model().InsertSorted({name, slot});
    }
}

} // namespace

CPhoneLineManagerDlg::CPhoneLineManagerDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kManagerDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kManagerDesign);
    setWindowTitle(QStringLiteral("Phone Line Manager"));
    list_ =
        MakeLineList(*this, line_manager_controls::kList, "Phone lines", {7, 7, 120, 159}, units);
    // The lookups below find controls that this call creates, so it has to come first.
    BuildControls(*this, ManagerControls(), units);
    namespace n = line_manager_controls;
    delete_ = FindControl<CColourButton>(*this, n::kDelete);
    setCurrent_ = FindControl<CColourButton>(*this, n::kSetCurrent);
    undelete_ = FindControl<CColourButton>(*this, n::kUndelete);
    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(FindControl<CColourButton>(*this, n::kAdd), &QPushButton::clicked, this,
            &CPhoneLineManagerDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CPhoneLineManagerDlg::OnDelete);
    connect(FindControl<CColourButton>(*this, n::kRename), &QPushButton::clicked, this,
            &CPhoneLineManagerDlg::OnRename);
    connect(setCurrent_, &QPushButton::clicked, this, &CPhoneLineManagerDlg::OnSetCurrent);
    connect(undelete_, &QPushButton::clicked, this, &CPhoneLineManagerDlg::OnUndelete);
    connect(list_, &CCallTypeList::selectedRowChanged, this, &CPhoneLineManagerDlg::UpdateButtons);
    billDay_ = new QSpinBox(this);
    billDay_->setObjectName(QString::fromUtf8(n::kBillDay));
    billDay_->setAccessibleName(QStringLiteral("Bill starts on day"));
    // Set before valueChanged is connected, so a correction of the field's initial value to this
    // range cannot reach OnBillDayChanged.
    billDay_->setRange(kFirstBillStartDay, kLastBillStartDay);
    PlaceInDialogUnits(*billDay_, 76, 170, 30, 12, units);
    // The label's mnemonic needs a buddy: with it, Alt+B moves the focus to the field.
    FindControl<QLabel>(*this, n::kBillDayLabel)->setBuddy(billDay_);
    // The field is created after the buttons and would come last in Qt's default tab order; this
    // puts it straight after the list.
    setTabOrder(list_, billDay_);
    connect(list_, &CCallTypeList::selectedRowChanged, this, &CPhoneLineManagerDlg::ShowBillDay);
    connect(billDay_, &QSpinBox::valueChanged, this, &CPhoneLineManagerDlg::OnBillDayChanged);
    // With no lines in use nothing is selected here, so the two calls that follow are what put the
    // field and the buttons into their empty state.
    FillList(true);
    ShowBillDay();
    UpdateButtons();
    list_->setFocus();
}

// QDialog's accept and reject both end in done, so OK and Esc take this path too. The prompt
// pointer is a QPointer and turns null once the prompt is destroyed, which makes the test valid at
// any time.
void CPhoneLineManagerDlg::done(int result) {
    if (prompt_) prompt_->reject();
    QDialog::done(result);
}

// With selectFirst false the caller chooses the row afterwards, as OnUndelete does by name.
void CPhoneLineManagerDlg::FillList(bool selectFirst) {
    FillLines(*list_, app_.GetStore(), false);
    if (selectFirst && list_->Model().rowCount() > 0) {
        list_->SelectRow(0);
        UpdateButtons();
    }
}

// Delete and Set Current share one condition: a row is selected, it is not the current line, and
// no connection is active. With Home current and nothing connected, selecting Office enables both
// and selecting Home disables both. Undelete depends on the store alone, not on the selection. The
// state is computed afresh on each call, so handlers can call this after any change.
void CPhoneLineManagerDlg::UpdateButtons() {
    ConfigStore& store = app_.GetStore();
    const std::string selected = list_->SelectedName();
    const bool changeable = list_->SelectedRow() >= 0 &&
                            selected != GetCurrentPhoneLine(store, true) &&
                            app_.GetMonitor().GetActiveCount() == 0;
    delete_->setEnabled(changeable);
    setCurrent_->setEnabled(changeable);
    undelete_->setEnabled(GetNumDeletedLines(store) > 0);
}

void CPhoneLineManagerDlg::ShowBillDay() {
    // Slot 0 stands for no selection here; the field is then disabled and shows the first allowed
    // day.
    const int slot = list_->SelectedRow() >= 0 ? list_->SelectedSlot() : 0;
    // Blocks valueChanged until the function returns. Otherwise setValue would call
    // OnBillDayChanged just because another line was selected.
    const QSignalBlocker quiet(billDay_);
    billDay_->setEnabled(slot > 0);
    billDay_->setValue(slot > 0 ? GetBillStartDay(app_.GetStore(), PhoneLineKey(slot))
                                : kFirstBillStartDay);
}

void CPhoneLineManagerDlg::OnBillDayChanged(int day) {
    if (list_->SelectedRow() < 0) return;
    const std::string key = PhoneLineKey(list_->SelectedSlot());
    // The comparison avoids a store write when the day is already the stored one.
    if (GetBillStartDay(app_.GetStore(), key) != day) ChangeBillStartDay(app_.GetStore(), key, day);
}

void CPhoneLineManagerDlg::SelectName(const std::string& name) {
    // A name that is not listed gives a negative row, which goes to SelectRow unchanged, just as
    // the Undelete dialog passes -1 for an emptied list.
    list_->SelectRow(list_->Model().FindExact(Q(name)));
}

void CPhoneLineManagerDlg::UpdateTrayTip() {
    // The application may have no main window, in which case there is no tip to refresh.
    if (MainWindowLink* window = app_.MainWindow())
        window->UpdateTrayTip(app_.GetMonitor().GetActiveCount());
}

void CPhoneLineManagerDlg::OnSetCurrent() {
    if (list_->SelectedRow() < 0) return;
    SetCurrentPhoneLine(app_.GetStore(), list_->SelectedSlot());
    UpdateTrayTip();
    // The same result UpdateButtons gives for the current line: it can be neither deleted nor set
    // current again.
    setCurrent_->setEnabled(false);
    delete_->setEnabled(false);
}

// An empty answer from the prompt ends the action, and a name already in the list is refused.
// After that the name is looked up among the deleted lines, so that an old line can be taken up
// again instead of a new slot. Both ways end in one slot number, which is put in use under the
// typed name.
void CPhoneLineManagerDlg::OnAdd() {
    const QString name = AskForName(app_, this, prompt_, QStringLiteral("New Phone Line"),
                                    QStringLiteral("Specify a new phone line:"), QString());
    if (name.isEmpty()) return;
    ConfigStore& store = app_.GetStore();
    if (RefuseListedName(this, *list_, name)) {
        UpdateButtons();
        return;
    }
    const std::string text = name.toStdString();
    int slot = FindDeletedLine(store, text);
    // A negative slot means that no deleted line has this name.
    if (slot < 0) {
        slot = GetFreeLineSlot(store);
    } else {
        const MessageAnswer answer = ShowMessageBox(
            this,
            QStringLiteral("There is a deleted version of this phone line available.\n"
                           "Restore previous version?"),
            QStringLiteral("Undelete previous version?"), MessageIcon::Question,
            MessageButtons::YesNo);
        // Yes and No both continue with the slot returned here; the answer just tells the store
        // function whether the previous version is to be restored.
        slot = ReuseDeletedLine(store, slot, answer == MessageAnswer::Yes);
    }
    // A damaged count at the integer limit leaves no slot to add.
    if (slot < 1) return;
    PutPhoneLineInUse(store, slot, text);
    // InsertSorted returns the row it chose, so the new line is selected wherever it lands: Beta
    // added between Alpha and Gamma selects row 1.
    list_->SelectRow(list_->Model().InsertSorted({text, slot}));
    UpdateButtons();
}

void CPhoneLineManagerDlg::OnDelete() {
    const int row = list_->SelectedRow();
    if (row < 0) return;
    // The question depends on the showMsg setting; without it the line is deleted at once. Any
    // answer other than Yes, including a closed box, leaves everything as it was.
    if (app_.Settings().showMsg &&
        ShowMessageBox(this, QStringLiteral("Are you sure?"), QStringLiteral("Please confirm..."),
                       MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // Must precede RemoveRow, because the slot is read from the selected row.
    DeletePhoneLine(app_.GetStore(), list_->SelectedSlot());
    list_->Model().RemoveRow(row);
    const int left = list_->Model().rowCount();
    if (left > 0) {
        // Selects the line that moved up, or the new last one. Of three rows, deleting row 0
        // selects row 0 again; deleting row 2 leaves two, and min(2, 1) selects row 1.
        list_->SelectRow(std::min(row, left - 1));
        UpdateButtons();
    } else {
        UpdateButtons();
    }
}

void CPhoneLineManagerDlg::OnRename() {
    const int row = list_->SelectedRow();
    if (row < 0) return;
    // Read before the prompt opens and kept for the whole action: the row is replaced below, while
    // the slot continues to identify the line in the store.
    const int slot = list_->SelectedSlot();
    const QString name =
        AskForName(app_, this, prompt_, QStringLiteral("Rename phone line"),
                   QStringLiteral("Rename phone line to:"), Q(list_->SelectedName()));
    if (name.isEmpty()) return;
    const int existing = list_->Model().FindExact(name);
    if (existing >= 0) {
        // The item itself counts: an unchanged name or a change of case is refused.
        list_->SelectRow(existing);
        ShowAlreadyDefined(
            this,
            QStringLiteral("Unable to rename \"%1\" because \"%1\" is already defined!").arg(name));
    } else if (FindDeletedLine(app_.GetStore(), name.toStdString()) >= 0) {
        // A deleted line keeps its name so that it can be restored, so that name is not free.
        // OnAdd can offer the old version instead, but a rename already has a slot of its own and
        // is refused.
        ShowAlreadyDefined(this,
                           QStringLiteral("Unable to rename \"%1\" because a deleted phone line "
                                          "with this name has been detected.")
                               .arg(name));
    } else {
        RenamePhoneLine(app_.GetStore(), slot, name.toStdString());
        // The new name may sort elsewhere, so the row is removed and inserted again with the same
        // slot.
        list_->Model().RemoveRow(row);
        list_->SelectRow(list_->Model().InsertSorted({name.toStdString(), slot}));
        // The renamed line may be the current one, so the tip is refreshed here as it is after Set
        // Current.
        UpdateTrayTip();
    }
    UpdateButtons();
}

void CPhoneLineManagerDlg::OnUndelete() {
    // The name is remembered, not the row, because restored lines shift rows: with Beta at row 0,
    // restoring Alpha moves Beta to row 1.
    const std::string remembered = list_->SelectedName();
    {
        CUndeletePhoneLinesDlg dialog(app_, this);
        RunModal(dialog);
    }
    // Runs however the dialog was closed, since it restores lines immediately and its result says
    // nothing about changes.
    FillList(false);
    SelectName(remembered);
    UpdateButtons();
}

CUndeletePhoneLinesDlg::CUndeletePhoneLinesDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kUndeleteDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kUndeleteDesign);
    setWindowTitle(QStringLiteral("Undelete Phone Lines"));
    list_ = MakeLineList(*this, undelete_lines_controls::kList, "Deleted phone lines",
                         {7, 7, 101, 112}, units);
    BuildControls(*this, UndeleteControls(), units);
    undelete_ = FindControl<CColourButton>(*this, undelete_lines_controls::kUndelete);
    connect(FindControl<CColourButton>(*this, undelete_lines_controls::kOk), &QPushButton::clicked,
            this, &QDialog::accept);
    connect(undelete_, &QPushButton::clicked, this, &CUndeletePhoneLinesDlg::OnUndelete);
    // Over the manager, moved right and down by a caption's height.
    if (parent) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // frameGeometry includes the window frame, so the offset counts from the outer corner: a
        // manager at (100, 50) with a 30 pixel caption puts this dialog at (130, 80).
        move(parent->frameGeometry().topLeft() + QPoint(caption, caption));
    }
    FillLines(*list_, app_.GetStore(), true);
    if (list_->Model().rowCount() > 0) list_->SelectRow(0);
    undelete_->setEnabled(list_->Model().rowCount() > 0);
    list_->setFocus();
}

void CUndeletePhoneLinesDlg::OnUndelete() {
    const int row = list_->SelectedRow();
    if (row < 0) return;
    // The slot has to be read before the row is removed below.
    UndeletePhoneLine(app_.GetStore(), list_->SelectedSlot());
    list_->Model().RemoveRow(row);
    const int left = list_->Model().rowCount();
    // The next line is selected, so repeated presses restore one line after another. After the
    // last one the selection is cleared and the button goes off.
    list_->SelectRow(left == 0 ? -1 : std::min(row, left - 1));
    undelete_->setEnabled(left > 0);
}

} // namespace tollwick
