#pragma once
// The main window (dialog 102): a ring of colour buttons that open Tollwick's
// other windows, the Messages area and the tray icon. Its one-second timer is
// the heartbeat: poll the monitor, price every active call, test the limits
// and warn, refresh an open Connection Status dialog. It starts hidden in the
// tray; OK and minimise put it back there; Esc, the close box and Exit end
// Tollwick.

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window_link.h"
#include "platform/instant.h"
#include "ui/main_window/system_tray.h"
#include "ui/widgets/dialog_units.h"

class QLabel;
class QMenu;

namespace tollwick {

class CColourButton;
class ConfigStore;
class CTollwickApp;
class ScheduleSource;

// objectNames of the main window's controls, by role.
namespace main_controls {
inline constexpr const char* kWindow = "mainWindow";
inline constexpr const char* kMessages = "messages";
inline constexpr const char* kSettings = "settingsButton";
inline constexpr const char* kCostings = "costingsButton";
inline constexpr const char* kOtherCallTypes = "otherCallTypesButton";
inline constexpr const char* kPhoneEntries = "phoneEntriesButton";
inline constexpr const char* kStatus = "statusButton";
inline constexpr const char* kPhoneLines = "phoneLinesButton";
inline constexpr const char* kReports = "reportsButton";
inline constexpr const char* kAbout = "aboutButton";
inline constexpr const char* kHelp = "helpButton";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kExit = "exitButton";
inline constexpr const char* kTrayMenu = "trayMenu";
inline constexpr const char* kOpenAction = "openAction";
inline constexpr const char* kExitAction = "exitAction";
} // namespace main_controls

namespace main_texts {
inline constexpr const char* kMessagesNone = "Messages:\n(NONE)";
inline constexpr const char* kMessagesNewEntries =
    "Messages:\nYou have new phone numbers which need registering!\n"
    "Click 'Phone Entries' to register them.";
// Followed by the system's reason and kMessagesNotSavedEnd.
inline constexpr const char* kMessagesNotSaved = "Messages:\nThe settings could not be saved (";
inline constexpr const char* kMessagesNotSavedEnd = ").  Tollwick keeps trying.";
inline constexpr const char* kStatusActive = "Status";
inline constexpr const char* kStatusUnavailable = "Status\n(unavailable)";
inline constexpr const char* kNoConnections = "There are no connections to view at this time";
inline constexpr const char* kNoConnectionsCaption = "Show status dialogue";
inline constexpr const char* kExitQuestion =
    "There are active connections!  Are you sure you want to exit?";
inline constexpr const char* kExitCaption = "Exit Tollwick";
inline constexpr const char* kHoursWarning =
    "The %1 hours limit for entry %2 has been exceeded!  Disconnect now?";
inline constexpr const char* kCostWarning = "The %1 cost limit for entry %2 has been exceeded!";
inline constexpr const char* kWarningCaption = "Oh dear";
inline constexpr const char* kOpenItem = "Open &Tollwick";
inline constexpr const char* kExitItem = "E&xit Tollwick";
} // namespace main_texts

class CTollwickDlg : public QDialog, public MainWindowLink {
    Q_OBJECT

public:
    static constexpr int kHeartbeatMs = 1000;
    static constexpr int kTrayIconId = 1;
    // Heartbeats without the tray after which the window is shown.
    static constexpr int kTrayLostShowTicks = 30;
    // While the icon is in an XEmbed tray, the tray is looked for at every
    // this many heartbeats (a round trip through Qt's platform layer, the
    // dearest step of an idle tick); once it has gone, at every one.
    static constexpr int kTrayLookTicks = 5;
    // A shown window not mapped this long after is shown again, at most so often.
    static constexpr int kMapCheckMs = 1000;
    static constexpr int kMapRetries = 3;
    static constexpr int kMapRetryGapMs = 250;
    // A minimised window is hidden once restored, looked at so often, at most so many times.
    static constexpr int kRestoreStepMs = 20;
    static constexpr int kRestoreSteps = 25;

    // When the window's controls are made: at once, or when the window is
    // first shown (a window that starts hidden in the tray holds no widgets
    // until the user opens it; its frame and size are set by Initialise, once
    // the tray icon has been asked for).
    enum class Controls { Now, WhenShown };

    explicit CTollwickDlg(CTollwickApp& app, QWidget* parent = nullptr,
                          Controls controls = Controls::Now);
    ~CTollwickDlg() override;

    // Initialisation: tray icon, the window's frame and size, messages,
    // timer, purge decision; then the window hides itself in the tray.
    void Initialise();

    // MainWindowLink
    void UpdateTrayTip(int activeCount) override;
    void UpdateStatusButton(int activeCount) override;
    void ShowNewEntriesMessage() override;
    void ClearMessages() override;
    void ShowSettingsNotSavedMessage(const std::string& reason) override;
    void ClearSettingsNotSavedMessage() override;
    void ShowNotice(const QString& text) override;
    void TellStatusDialogConnectionEnded(const ActiveConnection& copy) override;
    QWidget* OwnerWindow() override { return this; }

    // Makes the controls before the window is first shown.
    void setVisible(bool visible) override;
    void OpenMainWindow();
    void ExitTollwick();
    void HideToTray();
    void ReturnFromTray();
    // Ends the dialog (and Tollwick) at once, as Esc does.
    void EndDialog();
    bool IsEnded() const { return ended_; }

    // One heartbeat.
    void OnTimerTick();
    QTimer& HeartbeatTimer() { return timer_; }

    // Tray mouse notifications.
    void OnTrayMouseEvent(CSystemTray::MouseEvent event);
    // Menu 130 as it would be shown now (the caller owns it).
    QMenu* BuildTrayMenu();
    // The menu a StatusNotifierItem host shows: built once, its Exit greyed
    // while a box is up.
    QMenu* ExportedTrayMenu();
    CSystemTray& Tray() { return tray_; }
    // Tray creation: how often and how far apart to try when the desktop has
    // no tray yet; the window is shown when every try failed.
    void SetTrayRetry(int attempts, int intervalMs);

    // Runs a child dialog modally with openDialog set; the timer keeps running.
    int RunChildDialog(QDialog& dialog);
    QDialog* OpenDialog() const { return openDialog_; }

    QString MessagesText() const { return messagesText_; }
    bool ShownFromTray() const { return shownFromTray_; }

Q_SIGNALS:
    void ended();

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets the window's frame and size in dialog units, once.
    void SetUpWindow();
    // Sets up the window and makes its controls, once.
    void MakeControls();
    void BuildControls(DialogBaseUnits units);
    void OnStatus();
    void OnOtherCallTypes();
    void OnPhoneEntries();
    void OnPhoneLines();
    void OnCostings();
    void ShowTrayMenu();
    void UpdateExportedTrayMenu();
    void TryCreateTray();
    void CheckTray();
    void CheckShown();
    void HideWhenRestored();
    void CheckSlot(std::size_t slot, const Moment& now);
    void RunPurgeDecision();
    void UpdateMessages();

    CTollwickApp& app_;
    std::unique_ptr<ScheduleSource> schedules_; // the heartbeat's schedules
    QIcon icon_;
    std::optional<DialogBaseUnits> units_; // once the window is set up
    QLabel* messages_ = nullptr;
    QString messagesText_;
    QString messagesBeforeNotSaved_; // shown again once the settings are saved
    bool newEntries_ = false;        // the new-phone-numbers message is up
    QString notice_;                 // kept until the window is put away after it was seen
    CColourButton* status_ = nullptr;
    CSystemTray tray_;
    // The tray tip as last made, and what it was made from.
    struct MadeTip {
        const ConfigStore* store = nullptr;
        uint64_t storeChange = 0;
        std::string line; // the current line's name as the store held it then
        int activeCount = -1;
        std::string note;
        QString text;
    } madeTip_;
    QMenu* exportedMenu_ = nullptr;
    QPointer<QAction> exportedExit_; // its Exit, greyed at every tick while a box is up
    QTimer timer_;
    QTimer trayRetry_;
    QTimer mapCheck_; // after a show: did the window manager map it?
    int mapRetries_ = 0;
    QTimer hideWhenRestored_; // a minimised window going into the tray
    int hideRestoreTries_ = 0;
    bool restoredForTray_ = false; // restored by the step itself, not by a show
    int trayAttemptsLeft_ = 30;
    int trayLostTicks_ = -1; // heartbeats since the tray went away; -1: it is there
    int trayLookTicks_ = 0;  // heartbeats since the tray was last looked for
    QPointer<QDialog> openDialog_;
    bool shownFromTray_ = false;
    bool ended_ = false;
    bool initialised_ = false;
};

} // namespace tollwick
