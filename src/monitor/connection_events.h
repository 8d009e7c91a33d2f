#pragma once
// The application's two connection callbacks without the windows: the slot
// bookkeeping, the unregistered-entry check and the hand-on of the ended
// connection's owned copy. What a window must do is injected as hooks; an
// empty hook is skipped.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "monitor/active_connection.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_slots.h"

namespace tollwick {

struct ConnectionEventHooks {
    // The monitor's active count after a change (tray tool-tip, Status button).
    std::function<void(int activeCount)> activeCountChanged;
    // A connection has become active (after its slot is given).
    std::function<void(ConnectionHandle handle)> connectionStarted;
    // Whether a phone entry is registered to a call type.
    std::function<bool(const std::string& entryName)> isRegistered;
    // Appends to the unregistered list; true when the name was not there yet.
    std::function<bool(const std::string& entryName)> addUnregistered;
    // A name was newly appended to the unregistered list: the new-phone-numbers
    // message and an open Phone Entry Manager.
    std::function<void(const std::string& entryName)> unregisteredEntryAdded;
    // An open Connection Status dialog is told; it only reads the copy.
    std::function<void(const ActiveConnection& copy)> connectionEnded;
    // Posts the ended connection for logging; slot is empty when no slot held it.
    std::function<void(std::optional<std::size_t> slot, std::unique_ptr<ActiveConnection> copy)>
        postFinishedCall;
};

class ConnectionEvents {
public:
    ConnectionEvents(CConnectionMonitor& monitor, ConnectionEventHooks hooks)
        : monitor_(monitor), hooks_(std::move(hooks)) {}

    // Registers OnNewConnection and OnDisconnection as the monitor's callbacks.
    void Connect();

    void OnNewConnection(ConnectionHandle handle);
    void OnDisconnection(ConnectionHandle handle);

    ConnectionSlots& Slots() { return slots_; }
    const ConnectionSlots& Slots() const { return slots_; }

private:
    CConnectionMonitor& monitor_;
    ConnectionEventHooks hooks_;
    ConnectionSlots slots_;
};

} // namespace tollwick
