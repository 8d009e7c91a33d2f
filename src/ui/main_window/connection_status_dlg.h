#pragma once
// The Connection Status dialog (dialog 131): one active dial-up connection at a
// time with its device, line, number, call type, start, running duration, the
// rate band in force, the estimated cost and, under a limit, the estimated
// limit-period total. Next and Previous walk the monitor's cursor; Escape and
// the close box step back instead of closing. Run modally from the main
// window; while open it is registered with the application so that the
// heartbeat refreshes it and the disconnection handler tells it about ends.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialog_links.h"
#include "app/tollwick_app.h"
#include "monitor/active_connection.h"
#include "ui/widgets/dialog_units.h"

class QLabel;
class QGroupBox;

namespace tollwick {

// objectNames of the controls, by role.
namespace status_controls {
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kPrevious = "previousButton";
inline constexpr const char* kNext = "nextButton";
inline constexpr const char* kDeviceName = "deviceName";
inline constexpr const char* kDeviceType = "deviceType";
inline constexpr const char* kPhoneLine = "phoneLine";
inline constexpr const char* kPhoneNumber = "phoneNumber";
inline constexpr const char* kCallType = "callType";
inline constexpr const char* kStartTime = "startTime";
inline constexpr const char* kDuration = "duration";
inline constexpr const char* kCostingPeriod = "costingPeriod";
inline constexpr const char* kLimitNote = "limitNote";
inline constexpr const char* kEstimatedCost = "estimatedCost";
inline constexpr const char* kPeriodTotalLabel = "periodTotalLabel";
inline constexpr const char* kPeriodTotal = "periodTotal";
inline constexpr const char* kLimitLabel = "limitLabel";
inline constexpr const char* kLimitValue = "limitValue";
inline constexpr const char* kBestTimeNote = "bestTimeNote";
inline constexpr const char* kLimitProjection = "limitProjection";
inline constexpr const char* kLinkStartNote = "linkStartNote";
} // namespace status_controls

class CColourButton;
class CConnectionMonitor;
class ConfigStore;
class ScheduleSource;

class CConnectionStatusDlg : public QDialog, public StatusDialogLink {
    Q_OBJECT

public:
    enum class Which { Current = 1, Previous = 2, Next = 3 };
    // Result of a dialog that found no connection to show when it opened.
    static constexpr int kNoConnectionResult = 3;

    explicit CConnectionStatusDlg(CTollwickApp& app, QWidget* parent = nullptr);
    ~CConnectionStatusDlg() override;

    // Shows the current, previous or next active connection; 1 when one is
    // shown, 0 when none was found (nothing changes then).
    int ShowConnection(Which which);
    // Next and Previous are enabled only with more than one active connection.
    void UpdateNavigationButtons() override;
    // True while opening, stepping or showing one of its own messages: the
    // heartbeat then skips RefreshStatus.
    bool IsBusy() const override { return busy_; }
    // Once a second: duration, estimated cost, band in force, limit total.
    void RefreshStatus() override;
    // The application's disconnection handler hands over the ended copy.
    void ConnectionEnded(const ActiveConnection& ended) override;

    // The dialog's own copy of the connection it shows.
    const ActiveConnection& shownConnection() const { return shown_; }

public Q_SLOTS:
    // Unregisters from the application before closing.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Texts;

    void OnInitDialog();
    void OnNext();
    void OnPrevious();
    // Shows the previous or next connection; when there is none, says so
    // under the caption.
    void StepTo(Which which, const char* caption);
    void OnCancel();
    void AskAfterEnd();
    void ShowLimitControls(int limitType, bool bandCounted);
    void UpdateData();
    void FitToText(QLabel& label);
    void BuildControls(DialogBaseUnits units);

    CTollwickApp& app_;
    DialogRegistration<StatusDialogLink> registration_{app_, *this};
    CConnectionMonitor& monitor_;
    ConfigStore& store_;
    std::unique_ptr<ScheduleSource> schedules_;
    std::unique_ptr<Texts> texts_;
    ActiveConnection shown_;
    std::string callTypeKey_; // empty for an unregistered entry
    int limitType_ = 0;       // of the shown call type, read when it was shown
    bool busy_ = true;
    bool initialised_ = false;
    int summaryLeft_ = 0; // inner edges of the Summary box, in pixels
    int summaryRight_ = 0;

    CColourButton* okButton_ = nullptr;
    CColourButton* previousButton_ = nullptr;
    CColourButton* nextButton_ = nullptr;
    QGroupBox* summaryBox_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* deviceName_ = nullptr;
    QLabel* deviceType_ = nullptr;
    QLabel* phoneLine_ = nullptr;
    QLabel* phoneNumber_ = nullptr;
    QLabel* callType_ = nullptr;
    QLabel* startTime_ = nullptr;
    QLabel* duration_ = nullptr;
    QLabel* costingPeriod_ = nullptr;
    QLabel* limitNote_ = nullptr;
    QLabel* estimatedCost_ = nullptr;
    QLabel* periodTotalLabel_ = nullptr;
    QLabel* periodTotal_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QLabel* limitValue_ = nullptr;
    QLabel* bestTimeNote_ = nullptr;
    QLabel* limitProjection_ = nullptr;
    QLabel* linkStartNote_ = nullptr;
};

} // namespace tollwick
