#pragma once
// The application object: start-up and shutdown, the single-instance rule,
// the connection slots and the unregistered list of this run, the finished-
// call hand-off and the services every window uses. One per process; every
// window receives it through its constructor and knows nothing else of it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/command_line.h"
#include "app/dialog_links.h"
#include "app/main_window_link.h"
#include "app/message_box.h"
#include "app/unsaved_store.h"
#include "calllog/finished_call_queue.h"
#include "model/unregistered_entries.h"
#include "monitor/active_connection.h"
#include "platform/instance_lock.h"
#include "platform/remote_access.h"
#include "platform/termination.h"
#include "store/config_store.h"
#include "store/general_settings.h"

class QDialog;
class QSocketNotifier;

namespace tollwick {

class CallLogAppender;
class CConnectionMonitor;
class ConnectionEvents;
class RunningCallsKeeper;

inline constexpr const char* kAppTitle = "Tollwick";
inline constexpr const char* kAlreadyRunningText = "Tollwick is already running!";
inline constexpr const char* kCannotLockText =
    "Tollwick cannot make sure that it is the only copy running, so it does not start:";

class CTollwickApp : public QObject {
    Q_OBJECT

public:
    // Where start-up finds its pieces; empty members take the user's defaults
    // (lock, store file, call log in the XDG folders, the remote-access
    // backend chosen by TOLLWICK_REMOTE_ACCESS).
    struct Environment {
        std::string lockPath;
        std::unique_ptr<ConfigStore> store;
        std::string logPath;
        std::unique_ptr<RemoteAccess> remoteAccess;
        std::string helpPath; // the help pages' folder; empty: where they were installed
    };

    // CannotLock: no single-instance lock could be taken, so this copy cannot
    // be sure it is alone and must not log; it has said so and ends.
    enum class StartResult { Running, AlreadyRunning, CannotLock };

    explicit CTollwickApp(QObject* parent = nullptr);
    ~CTollwickApp() override;
    CTollwickApp(const CTollwickApp&) = delete;
    CTollwickApp& operator=(const CTollwickApp&) = delete;

    // The one application object while it exists, else nullptr (for the
    // modal runs and signal handlers of this layer; windows use the reference
    // they were constructed with).
    static CTollwickApp* Instance();

    // Every start-up step before the main window, in order. AlreadyRunning:
    // the message has been shown and nothing else was touched.
    StartResult StartUp(const QStringList& arguments, Environment environment = {});
    // Writes what start-up changed in the store (defaults of missing
    // settings, a first phone line, restarted limit periods) in one rewrite.
    // StartUp keeps those changes in memory so that the tray icon need not
    // wait for the file; the executable calls this once the icon is up, and
    // the application's end does when nobody did. Later calls do nothing.
    void FinishStartUp();
    // What start-up did, in order (for tests and trace).
    const std::vector<std::string>& StartUpSteps() const { return steps_; }

    // The main window while it exists; connection events reach it.
    void SetMainWindow(MainWindowLink* window) { mainWindow_ = window; }
    MainWindowLink* MainWindow() const { return mainWindow_; }

    // The event-loop depth of the application's own loop (1 under exec(),
    // 0 when a test drives the events itself). The boxes a drain of finished
    // calls brings are shown only at that depth, never in a nested loop.
    void SetOwnLoopLevel(int level) { ownLoopLevel_ = level; }
    // A modal dialog of ours is running (counted).
    void EnterModal() { ++modalDepth_; }
    void LeaveModal() { --modalDepth_; }
    bool InOwnLoop() const;

    // Connection callbacks of the monitor (registered by start-up).
    void OnNewConnection(ConnectionHandle handle);
    void OnDisconnection(ConnectionHandle handle);

    // Finished-call hand-off: logged as soon as the poll that saw the call
    // end has returned, in whatever loop runs (a box or dialog may be up), in
    // order, exactly once. Only the boxes a drain brings wait for the
    // application's own loop.
    void PostFinishedCall(std::unique_ptr<ActiveConnection> copy);
    // Logs what is queued; a failed call stays queued for the next try. The
    // heartbeat calls this too, and it writes a store left unsaved.
    void DrainFinishedCalls();
    // Logs what is queued now, from a dialog's own handler inside its modal
    // loop (the report's Refresh), unless a message box is up.
    void DrainFinishedCallsNow();
    // At shutdown: one last attempt for every queued call, whatever the
    // loop, and for a store left unsaved.
    void DrainFinishedCallsAtExit();
    std::size_t QueuedFinishedCalls() const;

    // The calls that are up, kept on disk (running_calls.h). After every
    // poll: kept calls of an earlier run the monitor did not find again are
    // logged, and the file is written when due.
    void AfterPoll();
    // Writes the running calls now: a call started or ended, Tollwick ends.
    void KeepRunningCalls();
    // What the Messages area is to say about calls an earlier run kept
    // (empty: nothing); taken once.
    std::string TakeContinuationNotice();

    // Slots and their limit-warning flags.
    std::size_t GetSlotCount() const;
    ConnectionHandle GetSlotHandle(std::size_t slot) const;
    bool IsSlotWarned(std::size_t slot) const;
    void SetSlotWarned(std::size_t slot, bool warned);

    UnregisteredEntries& GetUnregisteredEntries() { return unregistered_; }

    // Open dialogs, by their link; nullptr when none is open.
    template <typename Link>
    void SetLink(Link* link) {
        std::get<Link*>(links_) = link;
    }
    template <typename Link>
    Link* GetLink() const {
        return std::get<Link*>(links_);
    }
    void SetStatusDialog(StatusDialogLink* dialog) { SetLink(dialog); }
    StatusDialogLink* GetStatusDialog() const { return GetLink<StatusDialogLink>(); }
    void SetPhoneEntryManager(PhoneEntryManagerLink* manager) { SetLink(manager); }
    PhoneEntryManagerLink* GetPhoneEntryManager() const { return GetLink<PhoneEntryManagerLink>(); }

    // The general settings; LoadSettings reads them again from the store.
    const GeneralSettings& Settings() const { return settings_; }
    void LoadSettings();
    bool IsPurgeCheckPending() const { return purgeCheckPending_; }

    ConfigStore& GetStore();
    CConnectionMonitor& GetMonitor();
    const std::string& GetLogPath() const { return logPath_; }
    // What appends finished calls to the log; a walk of the whole log at
    // start-up tells it where the log ends. nullptr before start-up.
    CallLogAppender* LogAppender() const { return logAppender_.get(); }
    // True if the file can be opened for reading.
    static bool FileExists(const std::string& path);
    const CommandLine& GetCommandLine() const { return commandLine_; }
    const std::string& GetHelpPath() const { return helpPath_; }

    bool IsMessageBoxShowing() const { return tollwick::IsMessageBoxShowing(); }

Q_SIGNALS:
    // A termination request (SIGTERM, Ctrl+C, the console's close) or the end
    // of the desktop session: close as Esc does.
    void terminationRequested();

protected:
    bool event(QEvent* event) override;

private:
    // Tells the user what a drain has to say, once the loop runs.
    void TellAfterDrain(const FinishedCallQueue::DrainResult& result);
    // Shows the boxes of TellAfterDrain once the application's own loop runs.
    void ShowBoxesInOwnLoop();
    void SaveUnsavedStore(bool atExit);
    void InstallTerminationHandlers();
    void RemoveStaleFiles();
    // Asks whether to import a text store found beside an empty registry; imports it on Yes.
    void OfferTextStore(const std::string& path);
    // Start-up, before the first poll: calls an earlier run kept while they
    // were up go on or are logged.
    void ResumeRunningCalls();
    void NoteCallsLoggedAtLastSeen(std::size_t count);
    // The event loop tells the backend when its view may have changed, so
    // that an idle poll need not look.
    void WatchRemoteChanges();

    InstanceLock lock_;
    std::vector<std::string> steps_;
    std::unique_ptr<ConfigStore> store_;
    std::optional<StoreBatch> startUpChanges_; // open from StartUp to FinishStartUp
    std::unique_ptr<RemoteAccess> remoteAccess_;
    std::unique_ptr<QSocketNotifier> remoteChanges_; // on remoteAccess_'s handle
    std::unique_ptr<CConnectionMonitor> monitor_;
    std::unique_ptr<ConnectionEvents> events_;
    std::shared_ptr<CallLogAppender> logAppender_;
    std::unique_ptr<FinishedCallQueue> finishedCalls_;
    std::unique_ptr<RunningCallsKeeper> runningCalls_;
    std::string continuationNotice_;
    UnregisteredEntries unregistered_;
    GeneralSettings settings_;
    CommandLine commandLine_;
    std::string logPath_;
    std::string helpPath_;
    bool purgeCheckPending_ = false;
    std::vector<std::string> laterBoxes_; // texts waiting for the own loop
    bool boxesScheduled_ = false;
    UnsavedStoreRetry storeRetry_{{}};
    int ownLoopLevel_ = 0;
    int modalDepth_ = 0;
    MainWindowLink* mainWindow_ = nullptr;
    // One entry per link of app/dialog_links.h.
    std::tuple<StatusDialogLink*, PhoneEntryManagerLink*> links_{};
    std::unique_ptr<TerminationWatch> termination_;
};

// A dialog's link registered with the application while the dialog is open:
// Open() when it has opened, Close() when it closes (and at destruction). A
// dialog closed meanwhile by another of its kind leaves that one registered.
template <typename Link>
class DialogRegistration {
public:
    DialogRegistration(CTollwickApp& app, Link& link) : app_(app), link_(link) {}
    ~DialogRegistration() { Close(); }
    DialogRegistration(const DialogRegistration&) = delete;
    DialogRegistration& operator=(const DialogRegistration&) = delete;

    void Open() {
        app_.SetLink(&link_);
        open_ = true;
    }
    void Close() {
        if (open_ && app_.GetLink<Link>() == &link_) app_.SetLink<Link>(nullptr);
        open_ = false;
    }
    bool IsOpen() const { return open_; }

private:
    CTollwickApp& app_;
    Link& link_;
    bool open_ = false;
};

// Runs a modal dialog of ours (exec) with the application told, so that the
// boxes finished calls bring wait for the application's own loop.
int RunModal(QDialog& dialog);

} // namespace tollwick
