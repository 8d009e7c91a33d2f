/*
 * Runs the main window, which hides in the system tray while a heartbeat timer watches the phone
 * connections. The constructor builds the controls and wires the timers, but nothing ticks until
 * Initialise has dealt with the log purge and tried to create the tray icon. From then on
 * OnTimerTick polls the monitor, prices the running calls and warns when a limit is passed. Tray
 * clicks, the buttons and window events all lead to OpenMainWindow, HideToTray or EndDialog.
 * Message boxes and child dialogs run nested event loops, so flags are set before them and
 * connections are looked up again after them.
 */
#include "ui/tollwick_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QWindowStateChangeEvent>

#include <vector>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "calllog/log_purge.h"
#include "costing/call_segment.h"
#include "costing/currency.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "ui/colour_button.h"
#include "ui/dialog_units.h"
#include "ui/tray_tip.h"
#ifdef TOLLWICK_HAVE_STATUS_DIALOG
#include "ui/connection_status_dlg.h"
#endif

// Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; this
// wrapper therefore stays at global scope.
static void initTollwickResources() { Q_INIT_RESOURCE(tollwick); }

namespace tollwick {
namespace {

struct ButtonDesign {
    // A pointer to member lets a table row name the field its button is stored in, so one loop can
    // create the buttons and fill the fields.
    CColourButton* CTollwickDlg::*member;
    const char* objectName;
    const char* text;
    int x, y, width, height;
    // highlight and shadow are steps handed to SetColours and applied to the face colour, not
    // colours painted as they stand.
    Rgb face, highlight, shadow, textColour;
    bool enabled; // false until the window it opens exists
};

QString qs(const char* text) { return QString::fromUtf8(text); }

} // namespace

CTollwickDlg::CTollwickDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      app_(app), schedules_(std::make_unique<LoadingScheduleSource>()) {
    // The resources must be registered before the icon is loaded from its ":/" path on the next
    // line.
    initTollwickResources();
    icon_ = QIcon(QStringLiteral(":/tollwick/tollwick.png"));
    setObjectName(qs(main_controls::kWindow));
    setWindowTitle(qs(kAppTitle));
    setWindowIcon(icon_);
    // The font comes before BuildControls, which derives its dialog units, and so the window size
    // and the place of the controls, from font().
    setFont(DialogFont());
    BuildControls();
    timer_.setInterval(kHeartbeatMs);
    connect(&timer_, &QTimer::timeout, this, &CTollwickDlg::OnTimerTick);
    trayRetry_.setInterval(1000);
    connect(&trayRetry_, &QTimer::timeout, this, &CTollwickDlg::TryCreateTray);
    connect(&tray_, &CSystemTray::mouseEvent, this, &CTollwickDlg::OnTrayMouseEvent);
}

// Both timers stop first so that no tick or tray attempt can arrive during the teardown. The
// application's pointer to this window is cleared before the last calls are drained, so the drain
// runs with no main window set.
CTollwickDlg::~CTollwickDlg() {
    // Printer settings are saved here once they exist.
    timer_.stop();
    trayRetry_.stop();
    app_.SetMainWindow(nullptr);
    // Calls that ended just before exit are logged now.
    app_.DrainFinishedCallsAtExit();
    tray_.Destroy();
}

void CTollwickDlg::BuildControls() {
    const DialogBaseUnits units = DialogBaseUnitsOf(font());
    // Sizes and positions here are in dialog units, not pixels. The same units value must serve
    // the window and its controls, or they would scale differently and no longer fit together.
    setFixedSize(DialogSizeToPixels(373, 181, units));

    messages_ = new QLabel(this);
    messages_->setObjectName(qs(main_controls::kMessages));
    messages_->setAlignment(Qt::AlignCenter);
    messages_->setWordWrap(true);
    messages_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    messages_->setText(QStringLiteral("Messages:"));
    PlaceInDialogUnits(*messages_, 103, 60, 170, 41, units);

    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    // A row gives the field, object name and caption, then x, y, width and height in dialog units,
    // then the face, highlight step, shadow step and text colour, and last whether the button
    // starts enabled. Settings, for example, lies at 148, 5 and is 70 by 30 units with a yellow
    // face.
    const std::vector<ButtonDesign> designs = {
        {&CTollwickDlg::settings_,
         main_controls::kSettings,
         "Settings",
         148,
         5,
         70,
         30,
         {255, 255, 0},
         {0, 0, 255},
         {51, 51, 0},
         black,
         false},
        {&CTollwickDlg::costings_,
         main_controls::kCostings,
         "Costings",
         248,
         20,
         70,
         30,
         {255, 0, 0},
         {0, 153, 153},
         {51, 0, 0},
         white,
         false},
        {&CTollwickDlg::otherCallTypes_,
         main_controls::kOtherCallTypes,
         "Other\nCall Types",
         53,
         20,
         70,
         30,
         {0, 153, 0},
         {102, 51, 102},
         {0, 51, 0},
         white,
         false},
        {&CTollwickDlg::phoneEntries_,
         main_controls::kPhoneEntries,
         "Phone Entries",
         5,
         62,
         70,
         30,
         {0, 0, 255},
         {153, 153, 0},
         {0, 0, 51},
         white,
         false},
        {&CTollwickDlg::status_,
         main_controls::kStatus,
         main_texts::kStatusUnavailable,
         295,
         62,
         70,
         30,
         {153, 0, 153},
         {51, 102, 51},
         {51, 0, 51},
         white,
         true},
        {&CTollwickDlg::phoneLines_,
         main_controls::kPhoneLines,
         "Phone Lines",
         40,
         104,
         70,
         30,
         {255, 153, 0},
         {0, 51, 102},
         {51, 51, 0},
         white,
         false},
        {&CTollwickDlg::reports_,
         main_controls::kReports,
         "Reports",
         270,
         103,
         70,
         30,
         {0, 153, 153},
         {102, 51, 51},
         {0, 51, 51},
         white,
         false},
        {&CTollwickDlg::about_,
         main_controls::kAbout,
         "About",
         128,
         125,
         60,
         20,
         {153, 153, 0},
         {51, 51, 102},
         {51, 51, 0},
         white,
         false},
        {&CTollwickDlg::help_,
         main_controls::kHelp,
         "Help",
         198,
         125,
         60,
         20,
         {0, 0, 0},
         {153, 153, 153},
         {0, 0, 0},
         white,
         false},
        {&CTollwickDlg::ok_,
         main_controls::kOk,
         "OK",
         106,
         155,
         60,
         20,
         {204, 204, 204},
         {51, 51, 51},
         {51, 51, 51},
         black,
         true},
        {&CTollwickDlg::exit_,
         main_controls::kExit,
         "Exit",
         211,
         155,
         60,
         20,
         {204, 204, 204},
         {51, 51, 51},
         {51, 51, 51},
         black,
         true},
    };
    for (const ButtonDesign& d : designs) {
        // The dialog is the Qt parent and deletes the buttons; the fields filled below are plain
        // pointers into that ownership.
        auto* button = new CColourButton(qs(d.text), this);
        button->setObjectName(qs(d.objectName));
        PlaceInDialogUnits(*button, d.x, d.y, d.width, d.height, units);
        button->SetShape(CColourButton::EllipseArc);
        // The button keeps this pointer without owning it, so the palette must outlive the button.
        button->SetPalette(&GetAppPalette());
        button->SetColours(d.face, d.highlight, d.shadow, d.textColour);
        button->setEnabled(d.enabled);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. With that off, Enter goes to OK, the default set after
        // the loop.
        button->setAutoDefault(false);
        this->*(d.member) = button;
    }
    ok_->setDefault(true);

    connect(ok_, &QPushButton::clicked, this, &CTollwickDlg::HideToTray);
    connect(exit_, &QPushButton::clicked, this, &CTollwickDlg::ExitTollwick);
    connect(status_, &QPushButton::clicked, this, &CTollwickDlg::OnStatus);
}

// Takes effect once. The flag is set before the purge because the question box runs an event loop,
// from which a second call would otherwise start the work again.
void CTollwickDlg::Initialise() {
    if (initialised_) return;
    initialised_ = true;

    if (app_.IsPurgeCheckPending()) {
        const PurgeSettings settings{app_.Settings().autoPurge != 0, app_.Settings().maxLog};
        PurgeStep step = RunStartupPurge(app_.GetLogPath(), settings);
        // The purge may take two steps. An AskToPurge result is put to the user, and the answer
        // yields a new step that can itself be a failure; that is why the ShowFailure test follows
        // this block instead of being its else branch.
        if (step.action == PurgeStep::Action::AskToPurge) {
            const MessageAnswer answer =
                ShowMessageBox(this, QString::fromUtf8(step.text.data(), step.text.size()),
                               qs(kAppTitle), MessageIcon::Question, MessageButtons::YesNo);
            step = AnswerPurgeQuestion(app_.GetLogPath(), settings, answer == MessageAnswer::Yes);
        }
        if (step.action == PurgeStep::Action::ShowFailure)
            ShowMessageBox(this, QString::fromUtf8(step.text.data(), step.text.size()),
                           qs(kAppTitle), MessageIcon::Stop, MessageButtons::Ok);
    }

    ClearMessages();
    TryCreateTray();
    // The retry timer runs only if the first attempt, just above, gave no icon.
    if (!tray_.IsEnabled()) trayRetry_.start();
    UpdateTrayTip(app_.GetMonitor().GetActiveCount());
    // The heartbeat starts after the purge boxes have closed, so no tick polls or warns from
    // inside their loops.
    timer_.start();
    HideToTray();
    UpdateStatusButton(app_.GetMonitor().GetActiveCount());
}

void CTollwickDlg::SetTrayRetry(int attempts, int intervalMs) {
    // Counts the retries after the first failed attempt. With 2, failing calls of TryCreateTray
    // see 2, 1 and 0, and the third one gives up and shows the window.
    trayAttemptsLeft_ = attempts;
    trayRetry_.setInterval(intervalMs);
}

// Called once directly by Initialise and then by the retry timer, which it stops itself on
// success, on finding the icon already there, or on giving up.
void CTollwickDlg::TryCreateTray() {
    if (tray_.IsEnabled()) {
        trayRetry_.stop();
        return;
    }
    if (tray_.Create(qs(kAppTitle), icon_, kTrayIconId)) {
        trayRetry_.stop();
        UpdateTrayTip(app_.GetMonitor().GetActiveCount());
        return;
    }
    // A tray host may start after Tollwick at log-in; without one at all the
    // window is shown so that Tollwick can still be reached.
    if (trayAttemptsLeft_-- <= 0) {
        trayRetry_.stop();
        std::fprintf(stderr, "Tollwick: the desktop has no system tray; showing the window\n");
        OpenMainWindow();
    }
}

void CTollwickDlg::UpdateTrayTip(int activeCount) {
    const std::string line = GetCurrentPhoneLine(app_.GetStore(), true);
    tray_.SetTooltipText(QString::fromStdString(TrayTipText(line, activeCount)));
}

void CTollwickDlg::UpdateStatusButton(int activeCount) {
    const QString wanted =
        qs(activeCount != 0 ? main_texts::kStatusActive : main_texts::kStatusUnavailable);
    // The text is compared first so that an unchanged count causes no needless repaint.
    if (status_->text() != wanted) status_->setText(wanted);
}

void CTollwickDlg::ShowNewEntriesMessage() {
    messagesText_ = qs(main_texts::kMessagesNewEntries);
    messages_->setText(messagesText_);
    // The window comes forward for a first unregistered entry; while more are waiting, only the
    // message text is set, so the user is not interrupted again.
    if (app_.GetUnregisteredEntries().size() == 1) OpenMainWindow();
}

void CTollwickDlg::ClearMessages() {
    messagesText_ = qs(main_texts::kMessagesNone);
    messages_->setText(messagesText_);
}

// The parameter goes unused in builds without the status dialog, hence maybe_unused.
void CTollwickDlg::TellStatusDialogConnectionEnded([[maybe_unused]] const ActiveConnection& copy) {
#ifdef TOLLWICK_HAVE_STATUS_DIALOG
    if (CConnectionStatusDlg* dialog = app_.GetStatusDialog()) dialog->ConnectionEnded(copy);
#endif
}

void CTollwickDlg::OpenMainWindow() {
    show();
    ReturnFromTray();
}

void CTollwickDlg::HideToTray() {
    hide();
    // Clearing the flag makes the next ReturnFromTray raise and activate the window
    // unconditionally.
    shownFromTray_ = false;
}

// The first call after hiding brings the window to the front. Later calls do so only if another
// window is active, so repeated calls do not disturb a window already in use.
void CTollwickDlg::ReturnFromTray() {
    if (!shownFromTray_) {
        raise();
        activateWindow();
        shownFromTray_ = true;
    } else if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
}

// The base accept is deliberately not called: it would finish the dialog, whereas OK just puts the
// window away and the heartbeat goes on.
void CTollwickDlg::accept() { HideToTray(); }

// QDialog routes Escape and the close button here, so unlike OK they end the dialog. The question
// about active connections belongs to ExitTollwick, which asks it before calling EndDialog.
void CTollwickDlg::reject() { EndDialog(); }

// Several paths can lead here, and rejecting the child dialog may run further code; the flag set
// at the top keeps ended() to a single emission.
void CTollwickDlg::EndDialog() {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    // Ended from outside (SIGTERM, the session ending) while a child dialog
    // runs: that dialog ends first, as if cancelled, or it would hold the
    // application open with the heartbeat stopped.
    if (openDialog_) openDialog_->reject();
    // done is called on the base class directly, since going through reject() would come straight
    // back to this method.
    QDialog::done(QDialog::Rejected);
    Q_EMIT ended();
}

void CTollwickDlg::ExitTollwick() {
    if (app_.GetMonitor().GetActiveCount() > 0) {
        // The window may be hidden in the tray, so it is shown first to give the question a
        // visible parent.
        OpenMainWindow();
        if (ShowMessageBox(this, qs(main_texts::kExitQuestion), qs(main_texts::kExitCaption),
                           MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    if (openDialog_) openDialog_->reject();
    hide();
    ReturnFromTray();
    EndDialog();
}

void CTollwickDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Activated while a dialog or box runs over it (the tray, the window
        // manager): the keyboard belongs to that one, so it is activated.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this)
            QTimer::singleShot(0, modal, [modal] { modal->activateWindow(); });
    }
    // The work is put off until this event has been handled, and is dropped if the window is
    // destroyed first. The minimised bit is cleared before hiding so that the next show() brings
    // back a normal window.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the window in the tray instead.
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            HideToTray();
        });
    }
}

// openDialog_ borrows the caller's dialog for just as long as it runs, which lets EndDialog and
// ExitTollwick reject it from inside its loop. It must be reset before returning, because the
// dialog may live on the caller's stack.
int CTollwickDlg::RunChildDialog(QDialog& dialog) {
    openDialog_ = &dialog;
    const int result = RunModal(dialog);
    openDialog_ = nullptr;
    return result;
}

void CTollwickDlg::OnStatus() {
    CConnectionMonitor& monitor = app_.GetMonitor();
    if (monitor.GetActiveCount() == 0) {
        ShowMessageBox(this, qs(main_texts::kNoConnections), qs(main_texts::kNoConnectionsCaption),
                       MessageIcon::Information, MessageButtons::Ok);
        return;
    }
#ifdef TOLLWICK_HAVE_STATUS_DIALOG
    CConnectionStatusDlg dialog(monitor, app_.GetStore(), this);
    RunChildDialog(dialog);
#endif
}

// The order matters: Poll brings the monitor up to date, CheckSlot then prices the slots, and the
// status dialog is refreshed last, after the new costs are stored.
void CTollwickDlg::OnTimerTick() {
    // Calls whose log write failed are tried again (in the application's own loop only).
    app_.DrainFinishedCalls();

    CConnectionMonitor& monitor = app_.GetMonitor();
    monitor.Poll();

    // The count is read afresh: a warning's nested loop can add slots.
    for (std::size_t slot = 0; slot < app_.GetSlotCount(); ++slot) CheckSlot(slot);

#ifdef TOLLWICK_HAVE_STATUS_DIALOG
    if (CConnectionStatusDlg* dialog = app_.GetStatusDialog()) {
        dialog->UpdateNavigationButtons();
        if (!dialog->IsBusy()) dialog->RefreshStatus();
    }
#endif
}

void CTollwickDlg::CheckSlot(std::size_t slot) {
    CConnectionMonitor& monitor = app_.GetMonitor();
    ConfigStore& store = app_.GetStore();
    const ConnectionHandle handle = app_.GetSlotHandle(slot);
    // A zero handle marks a slot without a connection. A handle the monitor no longer finds is
    // skipped in the same way below.
    if (handle == 0) return;
    ActiveConnection* entry = monitor.FindConnection(handle);
    if (!entry) return;

    // Prices the call from its start time to the present clock reading. The results are stored on
    // every tick, whether or not a warning follows.
    const RunningCallCost priced = PriceRunningCall({entry->entryName, entry->startTime}, store,
                                                    Clock::current().now(), *schedules_);
    entry->callCost = priced.callCost;
    // Only the total matching the limit type is written; the other keeps its earlier value.
    if (priced.limitType == kHoursLimit) entry->periodHours = priced.periodHours;
    if (priced.limitType == kCostLimit) entry->periodCost = priced.periodCost;

    QString warning;
    if (priced.limitExceeded && !app_.IsSlotWarned(slot)) {
        const QString entryName = QString::fromStdString(entry->entryName);
        // The entry name is inserted last, or in the same pass as the cost, so a name that
        // contains something like %1 is shown as it is and not taken for a placeholder.
        if (priced.limitType == kHoursLimit)
            warning = qs(main_texts::kHoursWarning).arg(priced.hoursLimit).arg(entryName);
        else
            warning = qs(main_texts::kCostWarning)
                          .arg(QString::fromStdString(CurrencyText(priced.costLimit)), entryName);
    }
    if (warning.isEmpty()) return;

    // Flagged before the box: a tick inside the box must not warn again.
    app_.SetSlotWarned(slot, true);
    OpenMainWindow();
    const MessageAnswer answer = ShowMessageBox(this, warning, qs(main_texts::kWarningCaption),
                                                MessageIcon::Question, MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes) {
        // The box ran a loop: find the connection afresh.
        if (ActiveConnection* again = monitor.FindConnection(handle)) monitor.HangUp(*again);
    }
}

void CTollwickDlg::OnTrayMouseEvent(CSystemTray::MouseEvent event) {
    switch (event) {
    case CSystemTray::MouseEvent::LeftDoubleClick:
        raise();
        activateWindow();
        OpenMainWindow();
        break;
    case CSystemTray::MouseEvent::RightButtonUp: ShowTrayMenu(); break;
    default: break;
    }
}

// The caller deletes the menu after use. The dialog is its parent, so without that delete the
// menus would pile up until the window is destroyed.
QMenu* CTollwickDlg::BuildTrayMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(qs(main_controls::kTrayMenu));
    QAction* open = menu->addAction(qs(main_texts::kOpenItem));
    open->setObjectName(qs(main_controls::kOpenAction));
    QFont bold = menu->font();
    bold.setBold(true);
    open->setFont(bold);
    menu->setDefaultAction(open);
    QAction* exit = menu->addAction(qs(main_texts::kExitItem));
    exit->setObjectName(qs(main_controls::kExitAction));
    // Exit is greyed while a message box is open, so the window cannot be ended from this menu
    // underneath the box.
    exit->setEnabled(!IsMessageBoxShowing());
    return menu;
}

void CTollwickDlg::ShowTrayMenu() {
    // The position is read before the window is raised, so the menu opens where the click was
    // made.
    const QPoint at = QCursor::pos();
    raise();
    activateWindow();
    QMenu* menu = BuildTrayMenu();
    // The chosen command runs after the menu's own loop has ended.
    QAction* chosen = menu->exec(at);
    // The name is copied while the menu still exists, because deleting the menu deletes its
    // actions too. A menu closed without a choice gives a null action.
    const QString name = chosen ? chosen->objectName() : QString();
    delete menu;
    if (name == qs(main_controls::kOpenAction))
        OpenMainWindow();
    else if (name == qs(main_controls::kExitAction))
        ExitTollwick();
}

} // namespace tollwick
