#pragma once
// What the application object asks of the main window when connections come
// and go.

#include <string>

#include "monitor/active_connection.h"

class QString;
class QWidget;

namespace tollwick {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Tray tool-tip and Status button text for the monitor's active count.
    virtual void UpdateTrayTip(int activeCount) = 0;
    virtual void UpdateStatusButton(int activeCount) = 0;
    // The Messages area: new phone numbers to register / nothing.
    virtual void ShowNewEntriesMessage() = 0;
    virtual void ClearMessages() = 0;
    // The Messages area: the settings could not be saved (the system's
    // reason); taken back once they have been.
    virtual void ShowSettingsNotSavedMessage(const std::string& /*reason*/) {}
    virtual void ClearSettingsNotSavedMessage() {}
    // A line the Messages area keeps until the user has seen the window.
    virtual void ShowNotice(const QString& text) = 0;
    // Hands an ended connection's copy to an open Connection Status dialog.
    virtual void TellStatusDialogConnectionEnded(const ActiveConnection& copy) = 0;
    // The owner of message boxes shown for the application.
    virtual QWidget* OwnerWindow() = 0;
};

} // namespace tollwick
