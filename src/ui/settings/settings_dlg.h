#pragma once
// The Settings dialog (dialog 153): confirmation messages, starting with the
// desktop, automatic purge and the log's maximum size. OK writes the four
// values and, when the start box was clicked during this visit, creates or
// removes the autostart entry.

#include <QDialog>
#include <QString>

#include <string>

#include "ui/widgets/dialog_units.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tollwick {

class CColourButton;
class ConfigStore;
class CTollwickApp;
class WrappingSpin;

namespace settings_controls {
inline constexpr const char* kWindow = "settingsDialog";
inline constexpr const char* kShowMsg = "showMessagesBox";
inline constexpr const char* kAutoRun = "autoRunBox";
inline constexpr const char* kAutoPurge = "autoPurgeBox";
inline constexpr const char* kMaxLogLabel = "maxLogLabel";
inline constexpr const char* kMaxLog = "maxLogEdit";
inline constexpr const char* kSpinUp = "maxLogUp";
inline constexpr const char* kSpinDown = "maxLogDown";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kCancel = "cancelButton";
inline constexpr const char* kWarnBox = "warnBox";
inline constexpr const char* kWarnPercent = "warnPercentEdit";
inline constexpr const char* kWarnLabel = "warnLabel";
inline constexpr const char* kWarnUp = "warnPercentUp";
inline constexpr const char* kWarnDown = "warnPercentDown";
} // namespace settings_controls

namespace settings_texts {
inline constexpr const char* kCaption = "Tollwick Settings";
inline constexpr const char* kShowMsg = "Show Confirmation Messages";
inline constexpr const char* kAutoRun = "Automatically run Tollwick at desktop login";
inline constexpr const char* kAutoPurge = "Automatically purge log file";
inline constexpr const char* kMaxLog = "Maximum number of log entries:";
inline constexpr const char* kNotInteger = "Please enter an integer.";
inline constexpr const char* kOutOfRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* kCannotDelete =
    "Cannot delete shortcut %1 from startup menu for application %2";
inline constexpr const char* kCannotCreate =
    "Cannot create shortcut %1 in startup menu for application %2:\n%3";
} // namespace settings_texts

// Creates (autoRun 1) or deletes (0) the autostart entry at the path for the
// executable; a failure is told in a box owned by the owner.
void UpdateStartupShortcut(int autoRun, QWidget* owner, const std::string& executable,
                           const std::string& entryPath);
// The same for the running executable and the user's autostart folder.
void UpdateStartupShortcut(int autoRun, QWidget* owner);

class CSettingsDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 153;
    static constexpr int kTypedMin = 10;
    static constexpr int kMax = 1000;
    static constexpr int kSpinMin = 50;

    explicit CSettingsDlg(CTollwickApp& app, QWidget* parent = nullptr);

    // The members bound to the controls.
    int showMsg() const { return showMsg_; }
    int autoRun() const { return autoRun_; }
    int autoPurge() const { return autoPurge_; }
    int maxLog() const { return maxLog_; }
    // 0 (off) or the share of a limit, 50-99, at which the early warning comes.
    int warnPercent() const { return warnPercent_; }
    bool autoRunClicked() const { return autoRunClicked_; }

    // Reads the controls into the members; false (with the message shown and
    // the focus in the field) when the maximum is not valid.
    bool UpdateData();

    // Where the autostart entry is written and for which program (tests).
    void SetAutostartTarget(const std::string& executable, const std::string& entryPath);

public Q_SLOTS:
    void accept() override;

private:
    void MakeControls(DialogBaseUnits units);
    void EnableMaxLog();
    void EnableWarnPercent();

    ConfigStore& store_;
    QCheckBox* showMsgBox_ = nullptr;
    QCheckBox* autoRunBox_ = nullptr;
    QCheckBox* autoPurgeBox_ = nullptr;
    QLabel* maxLogLabel_ = nullptr;
    QLineEdit* maxLogEdit_ = nullptr;
    WrappingSpin* maxLogSpin_ = nullptr;
    QCheckBox* warnBox_ = nullptr;
    QLineEdit* warnEdit_ = nullptr;
    WrappingSpin* warnSpin_ = nullptr;
    int showMsg_ = 0;
    int autoRun_ = 0;
    int autoPurge_ = 1;
    int maxLog_ = 500;
    int warnPercent_ = 0;
    bool autoRunClicked_ = false;
    std::string executable_;
    std::string entryPath_;
};

} // namespace tollwick
