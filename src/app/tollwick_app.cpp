#include "app/tollwick_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <future>
#include <utility>

#include "app/resource_paths.h"
#include "app/splash_wnd.h"
#include "calllog/archive_entry.h"
#include "calllog/finished_call_queue.h"
#include "calllog/log_file.h"
#include "calllog/log_purge.h"
#include "calllog/pending_calls.h"
#include "calllog/running_calls.h"
#include "costing/cost_limits.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_events.h"
#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/owned_file.h"
#include "platform/remote_access.h"
#include "platform/remote_access_factory.h"
#include "platform/standard_error.h"
#include "store/config_store.h"
#include "store/store_exchange.h"

namespace tollwick {
namespace {

CTollwickApp* theApp = nullptr;

// Carries no data: it only tells event() that a call is waiting in finishedCalls_.
const QEvent::Type kFinishedCallEvent = static_cast<QEvent::Type>(QEvent::User + 100);

// A box a drain brings waits for the application's own loop: looked for again
// this often.
constexpr int kDeferredBoxMs = 100;

} // namespace

CTollwickApp::CTollwickApp(QObject* parent) : QObject(parent) {
    theApp = this;
    storeRetry_ = UnsavedStoreRetry({
        [this](const std::string& why) {
            if (mainWindow_) mainWindow_->ShowSettingsNotSavedMessage(SystemReasonOf(why));
        },
        [this] {
            if (mainWindow_) mainWindow_->ClearSettingsNotSavedMessage();
        },
    });
}

CTollwickApp::~CTollwickApp() {
    termination_.reset();
    FinishStartUp();
    SaveUnsavedStore(true);
    // Calls still up stay kept, seen up to now: the next start continues or logs them.
    KeepRunningCalls();
    // The monitor's callbacks point here; the monitor goes first.
    events_.reset();
    monitor_.reset();
    remoteChanges_.reset();
    if (theApp == this) theApp = nullptr;
}

CTollwickApp* CTollwickApp::Instance() { return theApp; }

CTollwickApp::StartResult CTollwickApp::StartUp(const QStringList& arguments,
                                                Environment environment) {
    steps_.clear();

    // Single instance, before anything visible or persistent.
    const std::string lockPath =
        environment.lockPath.empty() ? InstanceLock::defaultPath() : environment.lockPath;
    steps_.push_back("instance lock");
    const InstanceLock::Result locked = lock_.acquire(lockPath);
    if (locked == InstanceLock::Result::HeldElsewhere) {
        ShowPlainMessageBox(QString::fromUtf8(kAlreadyRunningText), QString::fromUtf8(kAppTitle),
                            MessageIcon::Information, MessageButtons::Ok);
        steps_.push_back("refused");
        return StartResult::AlreadyRunning;
    }
    // Two copies would log every call twice.
    if (locked == InstanceLock::Result::Unavailable) {
        const std::string text = std::string(kCannotLockText) + " " + lock_.error() + ".";
        WriteStandardError("Tollwick: " + text + "\n");
        ShowPlainMessageBox(QString::fromStdString(text), QString::fromUtf8(kAppTitle),
                            MessageIcon::Stop, MessageButtons::Ok);
        steps_.push_back("refused");
        return StartResult::CannotLock;
    }

    helpPath_ = environment.helpPath.empty() ? HelpDirectory().toStdString() : environment.helpPath;
    steps_.push_back("help path");

    // The store (the user's registry on Windows, else the store file) is read
    // on a thread of its own while the splash comes up. A text store left
    // beside an empty registry (carried from Linux) is offered for import;
    // it must be looked for before the registry key is made.
    std::future<std::unique_ptr<ConfigStore>> opening;
    std::string offered;
    if (environment.store) {
        store_ = std::move(environment.store);
    } else {
        offered = TextStoreToOffer();
        opening = std::async(std::launch::async, [] { return ConfigStore::openDefault(); });
    }
    steps_.push_back("store");

    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    commandLine_ = ParseCommandLine(args);
    steps_.push_back("command line");
    if (!commandLine_.suppressSplash) CSplashWnd::Create();
    steps_.push_back("splash");
    if (opening.valid()) store_ = opening.get();
    if (!offered.empty()) OfferTextStore(offered);

    logPath_ = environment.logPath.empty() ? DefaultLogPath() : environment.logPath;
    RemoveStaleFiles(); // the lock is held
    steps_.push_back("log path");
    // Calls an earlier run could not write (a full disk) are logged first.
    logAppender_ = std::make_shared<CallLogAppender>(logPath_);
    finishedCalls_ = std::make_unique<FinishedCallQueue>(MakeArchiveQueue(*store_, logAppender_));
    if (finishedCalls_->restoreKept() > 0) TellAfterDrain(finishedCalls_->drain());
    // Then those still up when it ended go on, or are logged when gone: before
    // start-up's store changes are held back, so that their limit totals are
    // stored with them.
    remoteAccess_ = environment.remoteAccess ? std::move(environment.remoteAccess)
                                             : CreateRemoteAccessFromEnvironment();
    WatchRemoteChanges();
    monitor_ = std::make_unique<CConnectionMonitor>(remoteAccess_.get());
    ResumeRunningCalls();
    // The printer-settings path joins the log path here.

    // Defaults written for missing settings, new phone lines and the
    // restarted limit periods reach the file in one rewrite, in FinishStartUp.
    startUpChanges_.emplace(*store_);
    LoadSettings();
    steps_.push_back("settings");

    InitialisePhoneLines(*store_);
    steps_.push_back("phone lines");

    CheckLimitPeriods(*store_);
    steps_.push_back("limit periods");

    // The palette is constant data (GetAppPalette); nothing to build. No
    // component object model to initialise on this platform.
    steps_.push_back("palette");

    ConnectionEventHooks hooks;
    hooks.activeCountChanged = [this](int count) {
        if (mainWindow_) {
            mainWindow_->UpdateTrayTip(count);
            mainWindow_->UpdateStatusButton(count);
        }
    };
    // A call started: on disk at once, with its true start.
    hooks.connectionStarted = [this](ConnectionHandle) { KeepRunningCalls(); };
    hooks.isRegistered = [this](const std::string& entry) {
        return IsPhoneEntryRegistered(*store_, entry);
    };
    hooks.addUnregistered = [this](const std::string& entry) { return unregistered_.add(entry); };
    hooks.unregisteredEntryAdded = [this](const std::string&) {
        if (mainWindow_) mainWindow_->ShowNewEntriesMessage();
        if (PhoneEntryManagerLink* manager = GetPhoneEntryManager())
            manager->AddUnregisteredEntry(unregistered_.size() - 1);
    };
    hooks.connectionEnded = [this](const ActiveConnection& copy) {
        if (mainWindow_) mainWindow_->TellStatusDialogConnectionEnded(copy);
    };
    hooks.postFinishedCall = [this](std::optional<std::size_t>,
                                    std::unique_ptr<ActiveConnection> copy) {
        PostFinishedCall(std::move(copy));
        // Let go of on disk only once its hand-off has kept it.
        KeepRunningCalls();
    };
    events_ = std::make_unique<ConnectionEvents>(*monitor_, std::move(hooks));
    events_->Connect();
    steps_.push_back("connection callbacks");

    purgeCheckPending_ = tollwick::IsPurgeCheckPending(
        logPath_, PurgeSettings{settings_.autoPurge != 0, settings_.maxLog});
    steps_.push_back("purge check");

    InstallTerminationHandlers();
    return StartResult::Running;
}

void CTollwickApp::RemoveStaleFiles() {
    // A killed writer's temporary files of ours go; those of the pending
    // files are looked for beside the names themselves, never through a link.
    RemoveStaleTemporaryFiles({store_->filePath(), logPath_});
    for (const std::string& pending : PendingCallPaths(logPath_))
        RemoveStaleOwnedTemporaryFiles(pending);
    RemoveStaleOwnedTemporaryFiles(RunningCallsPath(logPath_));
}

// Resetting an empty optional does nothing, so the destructor can call this again after a normal
// start.
void CTollwickApp::FinishStartUp() { startUpChanges_.reset(); }

void CTollwickApp::InstallTerminationHandlers() {
    // The watch calls from a thread of its own: the request reaches the
    // event loop as a queued call.
    if (!termination_) {
        termination_ = TerminationWatch::Start([this] {
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT terminationRequested(); }, Qt::QueuedConnection);
        });
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            gui, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { Q_EMIT terminationRequested(); }, Qt::DirectConnection);
    }
}

void CTollwickApp::LoadSettings() {
    // The qualifier is needed: the member of the same name hides the namespace function.
    if (store_) settings_ = tollwick::LoadSettings(*store_);
}

// True only when no dialog or box is running a loop inside the application's own. If ownLoopLevel_
// is 1, a loopLevel() of 2 means code is running in a nested loop, and the answer is false.
bool CTollwickApp::InOwnLoop() const {
    return QThread::currentThread()->loopLevel() <= ownLoopLevel_ && modalDepth_ == 0 &&
           !tollwick::IsMessageBoxShowing();
}

void CTollwickApp::OnNewConnection(ConnectionHandle handle) {
    if (events_) events_->OnNewConnection(handle);
}

void CTollwickApp::OnDisconnection(ConnectionHandle handle) {
    if (events_) events_->OnDisconnection(handle);
}

// Takes over the copy and returns without writing the log. The push comes before the post, so the
// call is in the queue when the event is handled. A null copy, or a call before the queue exists,
// is ignored.
void CTollwickApp::PostFinishedCall(std::unique_ptr<ActiveConnection> copy) {
    if (!copy || !finishedCalls_) return;
    finishedCalls_->push(std::move(*copy));
    QCoreApplication::postEvent(this, new QEvent(kFinishedCallEvent));
}

bool CTollwickApp::event(QEvent* event) {
    if (event->type() == kFinishedCallEvent) {
        DrainFinishedCalls();
        return true;
    }
    return QObject::event(event);
}

void CTollwickApp::DrainFinishedCalls() {
    SaveUnsavedStore(false);
    if (!finishedCalls_ || finishedCalls_->empty()) return;
    // File work, not windows: the log and the limit totals are written now,
    // under any box or dialog, so that the heartbeat, the report and the
    // command line see the call at once.
    TellAfterDrain(finishedCalls_->drain());
}

void CTollwickApp::TellAfterDrain(const FinishedCallQueue::DrainResult& result) {
    for (const std::string& text : {result.notice, result.message})
        if (!text.empty()) laterBoxes_.push_back(text);
    ShowBoxesInOwnLoop();
}

void CTollwickApp::ShowBoxesInOwnLoop() {
    if (laterBoxes_.empty() || boxesScheduled_) return;
    boxesScheduled_ = true;
    // From the event loop, never from the heartbeat or start-up, which must
    // not wait on a box; the owner is looked up when the box is shown.
    QTimer::singleShot(InOwnLoop() ? 0 : kDeferredBoxMs, this, [this] {
        boxesScheduled_ = false;
        if (!InOwnLoop()) {
            ShowBoxesInOwnLoop();
            return;
        }
        for (const std::string& text : std::exchange(laterBoxes_, {}))
            ShowMessageBoxLater(mainWindow_ ? mainWindow_->OwnerWindow() : nullptr,
                                QString::fromStdString(text), QString::fromUtf8(kAppTitle),
                                MessageIcon::Warning, MessageButtons::Ok);
    });
}

void CTollwickApp::SaveUnsavedStore(bool atExit) {
    if (!store_) return;
    if (atExit)
        storeRetry_.SaveAtExit(*store_);
    else
        storeRetry_.Check(*store_);
}

// Drains even inside a modal dialog, where DrainFinishedCalls would wait; only an open message box
// stops it. Its own box is shown directly, so the caller waits for the answer.
void CTollwickApp::DrainFinishedCallsNow() {
    if (!finishedCalls_ || finishedCalls_->empty() || tollwick::IsMessageBoxShowing()) return;
    const FinishedCallQueue::DrainResult result = finishedCalls_->drain();
    if (!result.message.empty()) {
        ShowMessageBox(QApplication::activeModalWidget(), QString::fromStdString(result.message),
                       QString::fromUtf8(kAppTitle), MessageIcon::Warning, MessageButtons::Ok);
    }
}

void CTollwickApp::DrainFinishedCallsAtExit() {
    if (finishedCalls_ && !finishedCalls_->empty()) {
        const FinishedCallQueue::DrainResult result = finishedCalls_->drain();
        if (result.waiting > 0)
            WriteStandardError("Tollwick: " + std::to_string(result.waiting) +
                               " finished call(s) could not be written to the call log " +
                               logPath_ + "\n");
    }
    SaveUnsavedStore(true);
}

std::size_t CTollwickApp::QueuedFinishedCalls() const {
    return finishedCalls_ ? finishedCalls_->size() : 0;
}

// The slot functions go through events_, which StartUp creates. Until then they answer 0 or false,
// and SetSlotWarned does nothing.
std::size_t CTollwickApp::GetSlotCount() const { return events_ ? events_->Slots().Count() : 0; }

ConnectionHandle CTollwickApp::GetSlotHandle(std::size_t slot) const {
    return events_ ? events_->Slots().Handle(slot) : 0;
}

bool CTollwickApp::IsSlotWarned(std::size_t slot) const {
    return events_ && events_->Slots().IsWarned(slot);
}

void CTollwickApp::SetSlotWarned(std::size_t slot, bool warned) {
    if (events_) events_->Slots().SetWarned(slot, warned);
}

// Before StartUp this makes an in-memory store and keeps it for later calls. StartUp puts its own
// store in that place, so a reference taken earlier must not be kept.
ConfigStore& CTollwickApp::GetStore() {
    if (!store_) store_ = ConfigStore::inMemory();
    return *store_;
}

void CTollwickApp::WatchRemoteChanges() {
    const NativeHandle handle = remoteAccess_ ? remoteAccess_->TakeChangeHandle() : kNoHandle;
    if (handle == kNoHandle) return;
    remoteChanges_ =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
    connect(remoteChanges_.get(), &QSocketNotifier::activated, this,
            [this] { remoteAccess_->OnChangeReady(); });
}

CConnectionMonitor& CTollwickApp::GetMonitor() {
    if (!monitor_) monitor_ = std::make_unique<CConnectionMonitor>(remoteAccess_.get());
    return *monitor_;
}

bool CTollwickApp::FileExists(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return !path.empty() && file.open(QIODevice::ReadOnly);
}

// Runs the dialog in a nested loop, during which DrainFinishedCalls puts its work off. The
// application is looked up once, so EnterModal and LeaveModal go to the same object; without one
// the dialog still runs.
int RunModal(QDialog& dialog) {
    CTollwickApp* app = CTollwickApp::Instance();
    // Modal to its owner only, as a dialog disables just its owner: the tray
    // icon, a window of its own, keeps answering clicks meanwhile.
    if (dialog.parentWidget()) dialog.setWindowModality(Qt::WindowModal);
    if (app) app->EnterModal();
    const int result = dialog.exec();
    if (app) app->LeaveModal();
    return result;
}

void CTollwickApp::OfferTextStore(const std::string& path) {
    const QString text =
        QStringLiteral("Tollwick found settings in \"%1\" (a settings file, as Tollwick keeps "
                       "them on Linux). Do you want to use them for this user?")
            .arg(QString::fromStdString(path));
    if (ShowPlainMessageBox(text, QStringLiteral("Tollwick"), MessageIcon::Question,
                            MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    std::vector<std::string> problems;
    if (ImportStoreFile(*store_, path, problems)) return;
    QString why;
    for (const std::string& problem : problems) why += QString::fromStdString(problem) + '\n';
    ShowPlainMessageBox(QStringLiteral("The settings in \"%1\" could not be used:\n%2")
                            .arg(QString::fromStdString(path), why.trimmed()),
                        QStringLiteral("Tollwick"), MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace tollwick
