#include "ui/main_window/tollwick_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <vector>

#include "app/message_box.h"
#include "app/pictures.h"
#include "app/tollwick_app.h"
#include "calllog/log_purge.h"
#include "costing/call_segment.h"
#include "costing/currency.h"
#include "costing/early_warning.h"
#include "costing/limit_projection.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "costing/schedule_cache.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "ui/main_window/connection_status_dlg.h"
#include "ui/main_window/main_window_commands.h"
#include "ui/main_window/reports_link.h"
#include "ui/main_window/running_calls.h"
#include "ui/main_window/tray_tip.h"
#include "ui/managers/other_call_types_dlg.h"
#include "ui/managers/phone_entry_manager_dlg.h"
#include "ui/managers/phone_line_manager_dlg.h"
#include "ui/tariffs/call_details_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

// The window and its controls in dialog units.
const DialogDesign kMainWindowDesign{
    main_controls::kWindow, {373, 181}, kDialogFlags | Qt::WindowMinimizeButtonHint};

std::vector<ControlDesign> MainWindowControls() {
    namespace n = main_controls;
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    const ButtonColours grey{{204, 204, 204}, {51, 51, 51}, {51, 51, 51}, black};
    // Buttons whose windows do not exist yet start disabled.
    return {
        LabelDesign(n::kMessages, "Messages:", {103, 60, 170, 41}, Qt::AlignCenter,
                    kWordWrap | kSunken),
        ColourButtonDesign(n::kSettings, "Settings", {148, 5, 70, 30},
                           {{255, 255, 0}, {0, 0, 255}, {51, 51, 0}, black}),
        ColourButtonDesign(n::kCostings, "Costings", {248, 20, 70, 30},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, white}),
        ColourButtonDesign(n::kOtherCallTypes, "Other\nCall Types", {53, 20, 70, 30},
                           {{0, 153, 0}, {102, 51, 102}, {0, 51, 0}, white}),
        ColourButtonDesign(n::kPhoneEntries, "Phone Entries", {5, 62, 70, 30},
                           {{0, 0, 255}, {153, 153, 0}, {0, 0, 51}, white}),
        ColourButtonDesign(n::kStatus, main_texts::kStatusUnavailable, {295, 62, 70, 30},
                           {{153, 0, 153}, {51, 102, 51}, {51, 0, 51}, white}, 0, "Status"),
        ColourButtonDesign(n::kPhoneLines, "Phone Lines", {40, 104, 70, 30},
                           {{255, 153, 0}, {0, 51, 102}, {51, 51, 0}, white}),
        ColourButtonDesign(n::kReports, "Reports", {270, 103, 70, 30},
                           {{0, 153, 153}, {102, 51, 51}, {0, 51, 51}, white}),
        ColourButtonDesign(n::kAbout, "About", {128, 125, 60, 20},
                           {{153, 153, 0}, {51, 51, 102}, {51, 51, 0}, white}),
        ColourButtonDesign(n::kHelp, "Help", {198, 125, 60, 20},
                           {{0, 0, 0}, {153, 153, 153}, {0, 0, 0}, white}),
        ColourButtonDesign(n::kOk, "OK", {106, 155, 60, 20}, grey, kDefault),
        ColourButtonDesign(n::kExit, "Exit", {211, 155, 60, 20}, grey),
    };
}

} // namespace

CTollwickDlg::CTollwickDlg(CTollwickApp& app, QWidget* parent, Controls controls)
    : QDialog(parent, kMainWindowDesign.flags), app_(app),
      schedules_(std::make_unique<CachedScheduleSource>()) {
    icon_ = TollwickIcon();
    setObjectName(qs(kMainWindowDesign.objectName));
    setWindowTitle(qs(kAppTitle));
    setWindowIcon(icon_);
    if (controls == Controls::Now) MakeControls();
    timer_.setInterval(kHeartbeatMs);
    connect(&timer_, &QTimer::timeout, this, &CTollwickDlg::OnTimerTick);
    trayRetry_.setInterval(1000);
    mapCheck_.setSingleShot(true);
    mapCheck_.setInterval(kMapCheckMs);
    connect(&mapCheck_, &QTimer::timeout, this, &CTollwickDlg::CheckShown);
    hideWhenRestored_.setInterval(kRestoreStepMs);
    connect(&hideWhenRestored_, &QTimer::timeout, this, &CTollwickDlg::HideWhenRestored);
    connect(&trayRetry_, &QTimer::timeout, this, &CTollwickDlg::TryCreateTray);
    connect(&tray_, &CSystemTray::mouseEvent, this, &CTollwickDlg::OnTrayMouseEvent);
}

CTollwickDlg::~CTollwickDlg() {
    // Printer settings are saved here once they exist.
    timer_.stop();
    trayRetry_.stop();
    app_.SetMainWindow(nullptr);
    // Calls that ended just before exit are logged now.
    app_.DrainFinishedCallsAtExit();
    tray_.Destroy();
}

void CTollwickDlg::SetUpWindow() {
    if (!units_) units_ = SetUpDialog(*this, kMainWindowDesign);
}

void CTollwickDlg::MakeControls() {
    if (messages_) return;
    SetUpWindow();
    BuildControls(*units_);
    // What the window has said meanwhile.
    if (!messagesText_.isEmpty()) messages_->setText(messagesText_);
    if (initialised_) UpdateStatusButton(app_.GetMonitor().GetActiveCount());
}

void CTollwickDlg::setVisible(bool visible) {
    if (visible) MakeControls();
    QDialog::setVisible(visible);
}

void CTollwickDlg::BuildControls(DialogBaseUnits units) {
    const std::vector<ControlDesign> designs = MainWindowControls();
    tollwick::BuildControls(*this, designs, units);
    messages_ = FindControl<QLabel>(*this, main_controls::kMessages);
    status_ = FindControl<CColourButton>(*this, main_controls::kStatus);
    auto* ok = FindControl<CColourButton>(*this, main_controls::kOk);
    auto* exit = FindControl<CColourButton>(*this, main_controls::kExit);

    // The keyboard starts on OK, so that Enter hides the window.
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &CTollwickDlg::HideToTray);
    connect(exit, &QPushButton::clicked, this, &CTollwickDlg::ExitTollwick);
    connect(status_, &QPushButton::clicked, this, &CTollwickDlg::OnStatus);
    connect(FindControl<CColourButton>(*this, main_controls::kOtherCallTypes),
            &QPushButton::clicked, this, &CTollwickDlg::OnOtherCallTypes);
    connect(FindControl<CColourButton>(*this, main_controls::kPhoneEntries), &QPushButton::clicked,
            this, &CTollwickDlg::OnPhoneEntries);
    connect(FindControl<CColourButton>(*this, main_controls::kPhoneLines), &QPushButton::clicked,
            this, &CTollwickDlg::OnPhoneLines);
    connect(FindControl<CColourButton>(*this, main_controls::kCostings), &QPushButton::clicked,
            this, &CTollwickDlg::OnCostings);
    connect(FindControl<CColourButton>(*this, main_controls::kSettings), &QPushButton::clicked,
            this, [this] { RunSettingsDialog(*this, app_); });
    connect(FindControl<CColourButton>(*this, main_controls::kAbout), &QPushButton::clicked, this,
            [this] { RunAboutBox(*this, app_); });
    connect(FindControl<CColourButton>(*this, main_controls::kHelp), &QPushButton::clicked, this,
            [this] { RequestHelp(*this, app_); });
    InstallHelpKey(*this, app_);
    connect(FindControl<CColourButton>(*this, main_controls::kReports), &QPushButton::clicked, this,
            [this] {
                if (const ReportsCommand& reports = GetReportsCommand()) reports(app_, *this);
            });
}

void CTollwickDlg::Initialise() {
    if (initialised_) return;
    initialised_ = true;

    // The icon first: everything else here can follow it.
    TryCreateTray();
    if (!tray_.IsEnabled()) trayRetry_.start();
    SetUpWindow();
    ClearMessages();
    ShowNotice(QString::fromStdString(app_.TakeContinuationNotice()));
    UpdateTrayTip(app_.GetMonitor().GetActiveCount());
    timer_.start();
    HideToTray();
    UpdateStatusButton(app_.GetMonitor().GetActiveCount());

    // Last, with the heartbeat running: calls are timed and warned about
    // while the question waits.
    if (app_.IsPurgeCheckPending()) RunPurgeDecision();
}

void CTollwickDlg::RunPurgeDecision() {
    const PurgeSettings settings{app_.Settings().autoPurge != 0, app_.Settings().maxLog};
    PurgeStep step = RunStartupPurge(app_.GetLogPath(), settings, app_.LogAppender());
    if (step.action == PurgeStep::Action::AskToPurge) {
        const MessageAnswer answer =
            ShowMessageBox(this, QString::fromUtf8(step.text.data(), step.text.size()),
                           qs(kAppTitle), MessageIcon::Question, MessageButtons::YesNo);
        // Tollwick ended while asking: the log stays as it is.
        if (ended_) return;
        step = AnswerPurgeQuestion(app_.GetLogPath(), settings, answer == MessageAnswer::Yes,
                                   app_.LogAppender());
    }
    if (!step.notice.empty() && !ended_)
        ShowMessageBox(this, QString::fromStdString(step.notice), qs(kAppTitle),
                       MessageIcon::Warning, MessageButtons::Ok);
    if (step.action == PurgeStep::Action::ShowFailure && !ended_)
        ShowMessageBox(this, QString::fromUtf8(step.text.data(), step.text.size()), qs(kAppTitle),
                       MessageIcon::Stop, MessageButtons::Ok);
}

void CTollwickDlg::SetTrayRetry(int attempts, int intervalMs) {
    trayAttemptsLeft_ = attempts;
    trayRetry_.setInterval(intervalMs);
}

void CTollwickDlg::TryCreateTray() {
    if (tray_.IsEnabled()) {
        trayRetry_.stop();
        return;
    }
    if (tray_.Create(qs(kAppTitle), icon_, kTrayIconId)) {
        if (tray_.UsesStatusNotifier()) tray_.SetExportedMenu(ExportedTrayMenu());
        const bool late = trayRetry_.isActive();
        trayRetry_.stop();
        UpdateTrayTip(app_.GetMonitor().GetActiveCount());
        if (late) std::fprintf(stderr, "Tollwick: the system tray has appeared\n");
        return;
    }
    // A tray host may start after Tollwick at log-in, or later still: it is
    // watched for as long as Tollwick runs. Until one comes the window is
    // shown once the first tries have failed, so that Tollwick can be reached.
    if (trayAttemptsLeft_ > 0 && --trayAttemptsLeft_ == 0) {
        std::fprintf(stderr, "Tollwick: the desktop has no system tray yet; showing the window\n");
        OpenMainWindow();
    }
}

// The tray the icon was put in has gone (a panel that crashed or was ended):
// the window minimises to the taskbar meanwhile, and is shown if the tray
// stays away as long as at a start without one. When a tray is there again
// the icon is put into it afresh.
void CTollwickDlg::CheckTray() {
    if (!tray_.IsEnabled()) return; // not made yet: TryCreateTray watches for a tray
    if (trayLostTicks_ < 0 && !tray_.UsesStatusNotifier() && ++trayLookTicks_ < kTrayLookTicks)
        return;
    trayLookTicks_ = 0;
    if (!tray_.IsInTray()) {
        if (trayLostTicks_ < 0) {
            trayLostTicks_ = 0;
            std::fprintf(stderr, "Tollwick: the system tray has gone\n");
        }
        if (++trayLostTicks_ == kTrayLostShowTicks && !isVisible()) OpenMainWindow();
        return;
    }
    if (trayLostTicks_ < 0) return;
    trayLostTicks_ = -1;
    tray_.Destroy();
    TryCreateTray();
    std::fprintf(stderr, "Tollwick: the system tray is back\n");
}

void CTollwickDlg::UpdateTrayTip(int activeCount) {
    // Made again only from what changed: most ticks change nothing in it.
    ConfigStore& store = app_.GetStore();
    MadeTip& made = madeTip_;
    if (made.store != &store || made.storeChange != store.changeCount()) {
        made.line = GetCurrentPhoneLine(store, true);
        made.store = &store;
        made.storeChange = store.changeCount();
        made.activeCount = -1;
    }
    std::string note = activeCount != 0 ? FirstLimitTip(app_, *schedules_) : std::string();
    if (activeCount != made.activeCount || note != made.note) {
        made.activeCount = activeCount;
        made.note = std::move(note);
        made.text = QString::fromStdString(TrayTipText(made.line, activeCount, made.note));
    }
    if (made.text != tray_.TooltipText()) tray_.SetTooltipText(made.text);
}

void CTollwickDlg::UpdateStatusButton(int activeCount) {
    if (!status_) return; // set when the controls are made
    const QString wanted =
        qs(activeCount != 0 ? main_texts::kStatusActive : main_texts::kStatusUnavailable);
    if (status_->text() != wanted) status_->setText(wanted);
}

void CTollwickDlg::ShowNewEntriesMessage() {
    newEntries_ = true;
    UpdateMessages();
    if (app_.GetUnregisteredEntries().size() == 1) OpenMainWindow();
}

void CTollwickDlg::ClearMessages() {
    newEntries_ = false;
    UpdateMessages();
}

void CTollwickDlg::ShowNotice(const QString& text) {
    if (text.isEmpty()) return;
    notice_ = text;
    UpdateMessages();
}

void CTollwickDlg::UpdateMessages() {
    if (newEntries_)
        messagesText_ = qs(main_texts::kMessagesNewEntries);
    else
        messagesText_ = qs(notice_.isEmpty() ? main_texts::kMessagesNone : "Messages:");
    if (!notice_.isEmpty()) messagesText_ += QLatin1Char('\n') + notice_;
    if (messages_) messages_->setText(messagesText_);
}

void CTollwickDlg::ShowSettingsNotSavedMessage(const std::string& reason) {
    if (messagesBeforeNotSaved_.isEmpty()) messagesBeforeNotSaved_ = messagesText_;
    messagesText_ = qs(main_texts::kMessagesNotSaved) + QString::fromStdString(reason) +
                    qs(main_texts::kMessagesNotSavedEnd);
    if (messages_) messages_->setText(messagesText_);
}

void CTollwickDlg::ClearSettingsNotSavedMessage() {
    if (messagesBeforeNotSaved_.isEmpty()) return;
    // A message that came meanwhile stays.
    if (messagesText_.startsWith(qs(main_texts::kMessagesNotSaved))) {
        messagesText_ = messagesBeforeNotSaved_;
        if (messages_) messages_->setText(messagesText_);
    }
    messagesBeforeNotSaved_.clear();
}

void CTollwickDlg::TellStatusDialogConnectionEnded(const ActiveConnection& copy) {
    if (StatusDialogLink* dialog = app_.GetStatusDialog()) dialog->ConnectionEnded(copy);
}

void CTollwickDlg::OpenMainWindow() {
    hideWhenRestored_.stop();
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    ReturnFromTray();
    // The window manager handles map and unmap requests in its own time: a
    // window shown while an earlier hide (or a minimise's restore) is still
    // on its way may be left unmapped. Looked at again once it had time.
    mapCheck_.start();
}

void CTollwickDlg::HideWhenRestored() {
    if (windowState() & Qt::WindowMinimized) {
        restoredForTray_ = true;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        return; // looked at again at the next step
    }
    if (!restoredForTray_) {
        // Restored by someone else meanwhile (a show, the window manager): it stays.
        hideWhenRestored_.stop();
        return;
    }
    QWindow* window = windowHandle();
    if (window && !window->isExposed() && ++hideRestoreTries_ < kRestoreSteps) return;
    hideWhenRestored_.stop();
    HideToTray();
}

void CTollwickDlg::CheckShown() {
    QWindow* window = windowHandle();
    if (!isVisible() || (windowState() & Qt::WindowMinimized) || !window || window->isExposed()) {
        mapRetries_ = 0;
        return;
    }
    if (++mapRetries_ > kMapRetries) return;
    std::fprintf(stderr, "Tollwick: the main window was not mapped; it is shown again\n");
    // Withdrawn first, so that the new map is not taken for part of the old one.
    hide();
    QTimer::singleShot(kMapRetryGapMs, this, [this] {
        if (!isVisible() && !ended_) OpenMainWindow();
    });
}

void CTollwickDlg::HideToTray() {
    if (!tray_.IsInTray() && isVisible()) {
        // No tray to come back from: minimised to the taskbar instead.
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    // A notice seen goes with the window.
    if (isVisible() && !notice_.isEmpty()) {
        notice_.clear();
        UpdateMessages();
    }
    hide();
    shownFromTray_ = false;
}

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

void CTollwickDlg::accept() { HideToTray(); }

void CTollwickDlg::reject() { EndDialog(); }

void CTollwickDlg::EndDialog() {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    // Ended from outside (SIGTERM, the session ending) while a child dialog
    // runs: that dialog ends first, as if cancelled, or it would hold the
    // application open with the heartbeat stopped.
    // Boxes and a tray menu up at that moment close as with Esc, innermost first.
    CloseMessageBoxes();
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
    if (openDialog_) openDialog_->reject();
    QDialog::done(QDialog::Rejected);
    Q_EMIT ended();
}

void CTollwickDlg::ExitTollwick() {
    if (app_.GetMonitor().GetActiveCount() > 0) {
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
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        tray_.IsInTray()) {
        // Minimising hides the window in the tray instead: restored first
        // (a map request), then hidden once the window manager has mapped it
        // again, so that no request overtakes the other. A show meanwhile
        // keeps the window.
        hideRestoreTries_ = 0;
        restoredForTray_ = false;
        hideWhenRestored_.start();
    }
}

int CTollwickDlg::RunChildDialog(QDialog& dialog) {
    openDialog_ = &dialog;
    const int result = RunModal(dialog);
    openDialog_ = nullptr;
    return result;
}

void CTollwickDlg::OnOtherCallTypes() {
    COtherCallTypesDlg dialog(app_, this);
    RunChildDialog(dialog);
}

void CTollwickDlg::OnPhoneEntries() {
    CPhoneEntryManagerDlg dialog(app_, this);
    RunChildDialog(dialog);
}

void CTollwickDlg::OnPhoneLines() {
    CPhoneLineManagerDlg dialog(app_, this);
    RunChildDialog(dialog);
}

void CTollwickDlg::OnCostings() {
    CCallDetailsDlg dialog(app_, this);
    RunChildDialog(dialog);
}

void CTollwickDlg::OnStatus() {
    CConnectionMonitor& monitor = app_.GetMonitor();
    if (monitor.GetActiveCount() == 0) {
        ShowMessageBox(this, qs(main_texts::kNoConnections), qs(main_texts::kNoConnectionsCaption),
                       MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    CConnectionStatusDlg dialog(app_, this);
    RunChildDialog(dialog);
}

void CTollwickDlg::OnTimerTick() {
    // Calls whose log write failed are tried again, and a store left unsaved.
    app_.DrainFinishedCalls();

    CConnectionMonitor& monitor = app_.GetMonitor();
    monitor.Poll();
    app_.AfterPoll();

    // Nothing here waits on the user: boxes are shown once the tick has
    // returned, so ticks keep coming while any of them is up.
    // One reading of the clock prices every call of the tick; with no call
    // tracked there is nothing to price.
    if (monitor.GetTableSize() != 0) {
        const Moment now = Clock::current().moment();
        for (std::size_t slot = 0; slot < app_.GetSlotCount(); ++slot) CheckSlot(slot, now);
    }
    UpdateExportedTrayMenu();
    // The tip's limit note moves with the calls.
    if (const int active = monitor.GetActiveCount(); active != 0) UpdateTrayTip(active);
    CheckTray();

    if (StatusDialogLink* dialog = app_.GetStatusDialog()) {
        dialog->UpdateNavigationButtons();
        if (!dialog->IsBusy()) dialog->RefreshStatus();
    }
}

void CTollwickDlg::CheckSlot(std::size_t slot, const Moment& now) {
    ConfigStore& store = app_.GetStore();
    const ConnectionHandle handle = app_.GetSlotHandle(slot);
    if (handle == 0) return;
    ActiveConnection* entry = app_.GetMonitor().FindConnection(handle);
    if (!entry) return;

    const RunningCallCost priced = PriceRunningCall(
        {entry->entryName, entry->startTime, entry->startInstant}, store, now, *schedules_);
    entry->callCost = priced.callCost;
    if (priced.limitType == kHoursLimit) entry->periodHours = priced.periodHours;
    if (priced.limitType == kCostLimit) entry->periodCost = priced.periodCost;

    // The early warning is a notification of the tray, never a box.
    // The period's total counts every call of the type up now.
    if (const int percent = priced.limitType != kNoLimit ? GetWarnPercent(store) : 0;
        percent != 0) {
        RunningCallCost period = priced;
        const PeriodTotals totals =
            PeriodTotalsOfCalls(store, priced.callTypeKey, RunningCallsOf(app_), now, *schedules_);
        period.periodCost = totals.cost;
        period.periodHours = totals.hours;
        if (const auto early = TakeEarlyWarning(store, period, percent, now.local))
            tray_.ShowNotification(QString::fromStdString(early->title),
                                   QString::fromStdString(early->text));
    }

    QString warning;
    if (priced.limitExceeded && !app_.IsSlotWarned(slot)) {
        const QString entryName = QString::fromStdString(entry->entryName);
        if (priced.limitType == kHoursLimit)
            warning = qs(main_texts::kHoursWarning).arg(priced.hoursLimit).arg(entryName);
        else
            warning = qs(main_texts::kCostWarning)
                          .arg(QString::fromStdString(CurrencyText(priced.costLimit)), entryName);
    }
    if (warning.isEmpty()) return;

    // Flagged before the box: a later tick must not warn again. The box is
    // shown after the tick has returned, so the heartbeat never waits on it.
    app_.SetSlotWarned(slot, true);
    OpenMainWindow();
    ShowMessageBoxLater(this, warning, qs(main_texts::kWarningCaption), MessageIcon::Question,
                        MessageButtons::YesNo, [this, handle](MessageAnswer answer) {
                            if (answer != MessageAnswer::Yes || ended_) return;
                            // Only what the monitor holds now, found by handle.
                            CConnectionMonitor& monitor = app_.GetMonitor();
                            if (ActiveConnection* again = monitor.FindConnection(handle))
                                monitor.HangUp(*again);
                        });
}

void CTollwickDlg::OnTrayMouseEvent(CSystemTray::MouseEvent event) {
    switch (event) {
    case CSystemTray::MouseEvent::LeftDoubleClick:
    case CSystemTray::MouseEvent::Activate:
        raise();
        activateWindow();
        OpenMainWindow();
        break;
    case CSystemTray::MouseEvent::RightButtonUp: ShowTrayMenu(); break;
    default: break;
    }
}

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
    exit->setEnabled(!IsMessageBoxShowing());
    return menu;
}

QMenu* CTollwickDlg::ExportedTrayMenu() {
    if (exportedMenu_) return exportedMenu_;
    exportedMenu_ = BuildTrayMenu();
    exportedExit_ = exportedMenu_->findChild<QAction*>(qs(main_controls::kExitAction));
    connect(exportedMenu_, &QMenu::aboutToShow, this, &CTollwickDlg::UpdateExportedTrayMenu);
    connect(exportedMenu_, &QMenu::triggered, this, [this](QAction* chosen) {
        // The host may have shown a menu read before a box came up.
        UpdateExportedTrayMenu();
        if (!chosen->isEnabled()) return;
        if (chosen->objectName() == qs(main_controls::kOpenAction))
            OpenMainWindow();
        else if (chosen->objectName() == qs(main_controls::kExitAction))
            ExitTollwick();
    });
    return exportedMenu_;
}

void CTollwickDlg::UpdateExportedTrayMenu() {
    if (exportedExit_) exportedExit_->setEnabled(!IsMessageBoxShowing());
}

void CTollwickDlg::ShowTrayMenu() {
    const QPoint at = QCursor::pos();
    raise();
    activateWindow();
    QMenu* menu = BuildTrayMenu();
    // The chosen command runs after the menu's own loop has ended.
    QAction* chosen = menu->exec(at);
    const QString name = chosen ? chosen->objectName() : QString();
    delete menu;
    if (name == qs(main_controls::kOpenAction))
        OpenMainWindow();
    else if (name == qs(main_controls::kExitAction))
        ExitTollwick();
}

} // namespace tollwick
