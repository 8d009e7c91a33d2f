#include "ui/managers/other_call_types_dlg.h"

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "model/call_types.h"
#include "monitor/connection_monitor.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/input_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

const DialogDesign kOtherTypesDesign{other_types_controls::kDialog, {204, 173}};

std::vector<ControlDesign> OtherTypesControls() {
    namespace n = other_types_controls;
    const Rgb white{255, 255, 255};
    return {
        ColourButtonDesign(n::kAdd, "Add", {137, 7, 60, 20},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, white}),
        ColourButtonDesign(n::kDelete, "Delete", {137, 32, 60, 20},
                           {{0, 153, 0}, {102, 51, 102}, {0, 51, 0}, white}, kDisabled),
        ColourButtonDesign(n::kRename, "Rename", {137, 57, 60, 20},
                           {{0, 0, 255}, {153, 153, 0}, {0, 0, 51}, white}),
        ColourButtonDesign(n::kOk, "OK", {137, 146, 60, 20}, {}, kDefault),
    };
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

COtherCallTypesDlg::COtherCallTypesDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kOtherTypesDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kOtherTypesDesign);
    setWindowTitle(QStringLiteral("Other Call Types"));
    list_ = new CCallTypeList(this);
    list_->setObjectName(QString::fromUtf8(other_types_controls::kList));
    list_->setAccessibleName(QStringLiteral("Other call types"));
    PlaceInDialogUnits(*list_, 7, 7, 120, 159, units);
    BuildControls(*this, OtherTypesControls(), units);
    namespace n = other_types_controls;
    delete_ = FindControl<CColourButton>(*this, n::kDelete);
    rename_ = FindControl<CColourButton>(*this, n::kRename);
    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(FindControl<CColourButton>(*this, n::kAdd), &QPushButton::clicked, this,
            &COtherCallTypesDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &COtherCallTypesDlg::OnDelete);
    connect(rename_, &QPushButton::clicked, this, &COtherCallTypesDlg::OnRename);
    connect(list_, &CCallTypeList::selectedRowChanged, this, &COtherCallTypesDlg::UpdateButtons);

    FillCallTypeList(*list_, app_.GetStore(), false, true);
    UpdateButtons();
    list_->setFocus();
}

COtherCallTypesDlg::~COtherCallTypesDlg() { lastSelection_ = list_->SelectedName(); }

void COtherCallTypesDlg::done(int result) {
    // A close request while the prompt is up: the prompt goes first.
    if (prompt_) prompt_->reject();
    lastSelection_ = list_->SelectedName();
    QDialog::done(result);
}

void COtherCallTypesDlg::UpdateButtons() {
    if (list_->Model().rowCount() == 0) {
        delete_->setEnabled(false);
        rename_->setEnabled(false);
        return;
    }
    rename_->setEnabled(true);
    const std::string name = list_->SelectedName();
    CConnectionMonitor& monitor = app_.GetMonitor();
    const bool inUse =
        !name.empty() && IsCallTypeInUse(app_.GetStore(), name, [&](const std::string& entry) {
            return monitor.IsEntryActive(entry);
        });
    delete_->setEnabled(!inUse);
}

void COtherCallTypesDlg::OnAdd() {
    ConfigStore& store = app_.GetStore();
    const int count = GetNumOtherCallTypes(store);
    const QString name = AskForName(app_, this, prompt_, QStringLiteral("New call type"),
                                    QStringLiteral("Specify a new call type:"), QString());
    if (name.isEmpty()) {
        UpdateButtons();
        return;
    }
    if (RefuseListedName(this, *list_, name)) {
        UpdateButtons();
        return;
    }
    const int slot = AddOtherCallType(store, name.toStdString());
    // A reused slot has every slot below it in use: its place is slot - 1.
    const int row = slot <= count ? slot - 1 : list_->Model().rowCount();
    list_->Model().InsertRow(row, {name.toStdString(), slot});
    list_->SelectRow(row);
    UpdateButtons();
}

void COtherCallTypesDlg::OnDelete() {
    const int row = list_->SelectedRow();
    if (row < 0) return;
    const int slot = list_->SelectedSlot();
    if (app_.Settings().showMsg &&
        ShowMessageBox(this, QStringLiteral("Are you sure?"), QStringLiteral("Please confirm..."),
                       MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    DeleteOtherCallType(app_.GetStore(), slot);
    list_->Model().RemoveRow(row);
    const int left = list_->Model().rowCount();
    if (left > 0) list_->SelectRow(std::min(row, left - 1));
    UpdateButtons();
}

void COtherCallTypesDlg::OnRename() {
    const int row = list_->SelectedRow();
    if (row < 0) return;
    const QString old = Q(list_->SelectedName());
    const int slot = list_->SelectedSlot();
    const QString name = AskForName(app_, this, prompt_, QStringLiteral("Rename call type"),
                                    QStringLiteral("Rename call type to:"), old);
    if (name.isEmpty()) return;
    const int existing = list_->Model().FindExact(name);
    if (existing >= 0) {
        // The item itself counts: a change of letter case alone is refused.
        ShowAlreadyDefined(
            this, QStringLiteral("Unable to rename \"%1\" because \"%2\" is already defined!")
                      .arg(old, name));
        list_->SelectRow(existing);
    } else {
        RenameOtherCallType(app_.GetStore(), slot, name.toStdString());
        list_->Model().ReplaceRow(row, {name.toStdString(), slot});
        list_->SelectRow(row);
    }
    UpdateButtons();
}

} // namespace tollwick
