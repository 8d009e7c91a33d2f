#include "ui/managers/phone_entry_manager_dlg.h"

#include <QEvent>

#include "app/main_window_link.h"
#include "app/message_box.h"
#include "model/call_types.h"
#include "monitor/connection_monitor.h"
#include "store/config_store.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/other_call_types_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

namespace n = entry_manager_controls;

const DialogDesign kDesign{n::kDialog, {325, 254}};
constexpr const char* kUnassigned = "(unassigned)";
constexpr const char* kConfirmCaption = "Please confirm...";
constexpr const char* kConfirmDetails =
    "Confirm new phone entry details:\n\nPhone Entry:\t%1\nCall Type:\t\t%2";
constexpr const char* kAreYouSure = "Are you sure?";

std::vector<ControlDesign> Controls() {
    const Rgb white{255, 255, 255};
    return {
        GroupBoxDesign("phoneEntriesBox", "Phone Entries:", {7, 7, 196, 240}),
        LabelDesign("unregisteredLabel", "Unregistered", {14, 19, 88, 8}),
        LabelDesign("registeredLabel", "Registered", {108, 19, 88, 8}),
        ColourButtonDesign(n::kDelete, "&Delete Registered\nPhone Entry", {55, 211, 100, 28},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, white}, kDisabled,
                           "Delete Registered Phone Entry"),
        GroupBoxDesign("callTypesBox", "Call Types:", {210, 7, 108, 195}),
        ColourButtonDesign(n::kOtherCallTypes, "Other\nCall &Types", {222, 166, 84, 30},
                           {{255, 255, 0}, {0, 0, 255}, {51, 51, 0}, {0, 0, 0}}, 0,
                           "Other Call Types"),
        ColourButtonDesign(n::kOk, "&OK", {234, 219, 60, 22}, {}, kDefault),
    };
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

CCallTypeList* MakeList(QDialog& dialog, const char* name, const char* accessibleName, QRect rect,
                        DialogBaseUnits units) {
    auto* list = new CCallTypeList(&dialog);
    list->setObjectName(QString::fromUtf8(name));
    list->setAccessibleName(QString::fromUtf8(accessibleName));
    PlaceInDialogUnits(*list, rect.x(), rect.y(), rect.width(), rect.height(), units);
    return list;
}

} // namespace

CPhoneEntryManagerDlg::CPhoneEntryManagerDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kDesign.flags), app_(app), registration_(app, *this) {
    const DialogBaseUnits units = SetUpDialog(*this, kDesign);
    setWindowTitle(QStringLiteral("Phone Entry Manager"));
    BuildControls(*this, Controls(), units);
    unregistered_ = MakeList(*this, n::kUnregistered, "Unregistered", {14, 29, 88, 176}, units);
    registered_ = MakeList(*this, n::kRegistered, "Registered", {108, 29, 88, 176}, units);
    callTypes_ = MakeList(*this, n::kCallTypes, "Call types", {217, 19, 94, 143}, units);
    delete_ = FindControl<CColourButton>(*this, n::kDelete);
    // Tab order: the lists, then the buttons.
    setTabOrder(unregistered_, registered_);
    setTabOrder(registered_, delete_);
    setTabOrder(delete_, callTypes_);
    setTabOrder(callTypes_, FindControl<CColourButton>(*this, n::kOtherCallTypes));

    connect(FindControl<CColourButton>(*this, n::kOk), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(delete_, &QPushButton::clicked, this, &CPhoneEntryManagerDlg::OnDelete);
    connect(FindControl<CColourButton>(*this, n::kOtherCallTypes), &QPushButton::clicked, this,
            &CPhoneEntryManagerDlg::OnOtherCallTypes);
    connect(callTypes_, &CCallTypeList::selectedRowChanged, this, [this] {
        if (!quiet_) OnCallTypeChosen();
    });
    connect(registered_, &CCallTypeList::selectedRowChanged, this, [this] {
        if (!quiet_) Synchronise();
    });
    connect(unregistered_, &CCallTypeList::selectedRowChanged, this, [this] {
        if (quiet_) return;
        SelectQuietly(*callTypes_, 0);
        delete_->setEnabled(false);
    });
    unregistered_->installEventFilter(this);
    registered_->installEventFilter(this);

    // Initialisation.
    registration_.Open();
    FillCallTypes();
    LoadRegistrations();
    const UnregisteredEntries& entries = app_.GetUnregisteredEntries();
    if (!entries.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) AddUnregisteredEntry(i);
        mode_ = Mode::Unregistered;
        SelectQuietly(*unregistered_, 0);
        SelectQuietly(*callTypes_, 0);
        SelectQuietly(*registered_, -1);
        unregistered_->setFocus();
        delete_->setEnabled(false);
    } else if (registered_->Model().rowCount() > 0) {
        mode_ = Mode::Registered;
        registered_->setFocus();
        SelectQuietly(*unregistered_, -1);
    }
}

CPhoneEntryManagerDlg::~CPhoneEntryManagerDlg() { registration_.Close(); }

void CPhoneEntryManagerDlg::done(int result) {
    registration_.Close();
    QDialog::done(result);
}

void CPhoneEntryManagerDlg::SelectQuietly(CCallTypeList& list, int row) {
    const bool wasQuiet = quiet_;
    quiet_ = true;
    list.SelectRow(row);
    quiet_ = wasQuiet;
}

void CPhoneEntryManagerDlg::FillCallTypes() {
    quiet_ = true;
    FillCallTypeList(*callTypes_, app_.GetStore(), true, false);
    callTypes_->Model().InsertRow(0, {kUnassigned, 0});
    quiet_ = false;
}

void CPhoneEntryManagerDlg::LoadRegistrations() {
    pairs_.clear();
    for (const PhoneEntryRegistration& r : LoadPhoneEntryRegistrations(app_.GetStore()))
        pairs_.push_back({r.entryName, r.callTypeName});
    quiet_ = true;
    registered_->Model().SetRows({});
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        registered_->Model().InsertSorted({pairs_[i].entryName, static_cast<int>(i)});
    registered_->SelectRow(registered_->Model().rowCount() > 0 ? 0 : -1);
    quiet_ = false;
    if (!pairs_.empty()) Synchronise();
}

void CPhoneEntryManagerDlg::AddUnregisteredEntry(std::size_t index) {
    const UnregisteredEntries& entries = app_.GetUnregisteredEntries();
    if (index >= entries.size()) return;
    const std::string& name = entries.at(index);
    if (unregistered_->Model().FindExact(Q(name)) >= 0) return;
    const std::string selected = unregistered_->SelectedName();
    quiet_ = true;
    unregistered_->Model().InsertSorted({name, 0});
    if (mode_ == Mode::Unregistered) {
        const int row = selected.empty() ? 0 : unregistered_->Model().FindExact(Q(selected));
        unregistered_->SelectRow(row < 0 ? 0 : row);
    }
    quiet_ = false;
}

bool CPhoneEntryManagerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == unregistered_) {
            mode_ = Mode::Unregistered;
            SelectQuietly(*registered_, -1);
            delete_->setEnabled(false);
        } else if (watched == registered_) {
            mode_ = Mode::Registered;
            SelectQuietly(*unregistered_, -1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

const CPhoneEntryManagerDlg::Pair* CPhoneEntryManagerDlg::SelectedPair() const {
    const int row = registered_->SelectedRow();
    if (row < 0) return nullptr;
    const int index = registered_->SelectedSlot();
    if (index < 0 || static_cast<std::size_t>(index) >= pairs_.size()) return nullptr;
    return &pairs_[static_cast<std::size_t>(index)];
}

int CPhoneEntryManagerDlg::CallTypeRowOf(const std::string& displayName) const {
    return callTypes_->Model().FindExact(Q(displayName));
}

std::string CPhoneEntryManagerDlg::CallTypeKeyOf(int callTypeRow) const {
    const CallTypeRow& row = callTypes_->Model().Rows()[static_cast<std::size_t>(callTypeRow)];
    return row.slot > 0 ? OtherCallTypeKey(row.slot) : row.name;
}

void CPhoneEntryManagerDlg::Synchronise() {
    const Pair* pair = SelectedPair();
    if (!pair) return;
    const int row = CallTypeRowOf(pair->callTypeName);
    if (row >= 0) SelectQuietly(*callTypes_, row);
    delete_->setEnabled(!app_.GetMonitor().IsEntryActive(pair->entryName));
}

bool CPhoneEntryManagerDlg::Confirm(const std::string& entry, const std::string& callType) {
    if (!app_.Settings().showMsg) return true;
    const QString text = QString::fromUtf8(kConfirmDetails).arg(Q(entry), Q(callType));
    return ShowMessageBox(this, text, QString::fromUtf8(kConfirmCaption), MessageIcon::Question,
                          MessageButtons::YesNo) == MessageAnswer::Yes;
}

void CPhoneEntryManagerDlg::OnCallTypeChosen() {
    const int chosen = callTypes_->SelectedRow();
    if (chosen < 0) return;
    if (mode_ == Mode::Unregistered) {
        if (unregistered_->SelectedRow() < 0 || chosen == 0) return;
        RegisterSelected(chosen);
    } else {
        if (registered_->SelectedRow() < 0) return;
        if (chosen == 0) {
            // A registered entry cannot be unassigned here.
            if (const Pair* pair = SelectedPair())
                SelectQuietly(*callTypes_, CallTypeRowOf(pair->callTypeName));
            return;
        }
        ChangeSelectedType(chosen);
    }
}

void CPhoneEntryManagerDlg::RegisterSelected(int callTypeRow) {
    const std::string entry = unregistered_->SelectedName();
    const std::string callType =
        callTypes_->Model().Rows()[static_cast<std::size_t>(callTypeRow)].name;
    if (!Confirm(entry, callType)) {
        SelectQuietly(*callTypes_, 0);
        return;
    }
    pairs_.push_back({entry, callType});
    quiet_ = true;
    const int position =
        registered_->Model().InsertSorted({entry, static_cast<int>(pairs_.size() - 1)});
    unregistered_->Model().RemoveRow(unregistered_->SelectedRow());
    unregistered_->SelectRow(-1);
    registered_->SelectRow(position);
    quiet_ = false;
    app_.GetUnregisteredEntries().RemoveUnregisteredEntry(entry);
    SetPhoneEntryCallType(app_.GetStore(), entry, CallTypeKeyOf(callTypeRow));
    if (unregistered_->Model().rowCount() == 0)
        if (MainWindowLink* window = app_.MainWindow()) window->ClearMessages();
}

void CPhoneEntryManagerDlg::ChangeSelectedType(int callTypeRow) {
    const Pair* selected = SelectedPair();
    if (!selected) return;
    Pair& pair = pairs_[static_cast<std::size_t>(selected - pairs_.data())];
    const std::string callType =
        callTypes_->Model().Rows()[static_cast<std::size_t>(callTypeRow)].name;
    if (callType == pair.callTypeName) return;
    if (!Confirm(pair.entryName, callType)) {
        SelectQuietly(*callTypes_, CallTypeRowOf(pair.callTypeName));
        return;
    }
    pair.callTypeName = callType;
    SetPhoneEntryCallType(app_.GetStore(), pair.entryName, CallTypeKeyOf(callTypeRow));
}

void CPhoneEntryManagerDlg::OnDelete() {
    const int row = registered_->SelectedRow();
    const Pair* pair = SelectedPair();
    if (!pair) return;
    if (app_.Settings().showMsg &&
        ShowMessageBox(this, QString::fromUtf8(kAreYouSure), QString::fromUtf8(kConfirmCaption),
                       MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    UnregisterPhoneEntry(app_.GetStore(), pair->entryName);
    quiet_ = true;
    registered_->Model().RemoveRow(row);
    const int count = registered_->Model().rowCount();
    registered_->SelectRow(count == 0 ? -1 : std::min(row, count - 1));
    quiet_ = false;
    if (count == 0)
        delete_->setEnabled(false);
    else
        Synchronise();
}

void CPhoneEntryManagerDlg::OnOtherCallTypes() {
    {
        COtherCallTypesDlg dialog(app_, this);
        RunModal(dialog);
    }
    FillCallTypes();
    LoadRegistrations();
    if (pairs_.empty())
        delete_->setEnabled(false);
    else
        Synchronise();
}

} // namespace tollwick
