#include "monitor/connection_events.h"

namespace tollwick {

void ConnectionEvents::Connect() {
    monitor_.SetNewConnectionCallback([this](ConnectionHandle handle) { OnNewConnection(handle); });
    monitor_.SetDisconnectionCallback([this](ConnectionHandle handle) { OnDisconnection(handle); });
}

void ConnectionEvents::OnNewConnection(ConnectionHandle handle) {
    // A handle holds at most one slot, even if it were reported twice.
    if (!slots_.Find(handle)) slots_.Assign(handle);
    if (hooks_.activeCountChanged) hooks_.activeCountChanged(monitor_.GetActiveCount());
    if (hooks_.connectionStarted) hooks_.connectionStarted(handle);

    const ActiveConnection* entry = monitor_.FindConnection(handle);
    if (!entry) return;
    const std::string entryName = entry->entryName;
    if (!hooks_.isRegistered || hooks_.isRegistered(entryName) || !hooks_.addUnregistered) return;
    if (hooks_.addUnregistered(entryName) && hooks_.unregisteredEntryAdded)
        hooks_.unregisteredEntryAdded(entryName);
}

void ConnectionEvents::OnDisconnection(ConnectionHandle handle) {
    const std::optional<std::size_t> slot = slots_.Release(handle);

    // Copied and out of the monitor's table before anything can open a
    // message box and let another poll run.
    auto copy = std::make_unique<ActiveConnection>();
    monitor_.CopyConnection(handle, *copy);
    monitor_.RemoveConnection(handle);

    if (hooks_.activeCountChanged) hooks_.activeCountChanged(monitor_.GetActiveCount());
    if (slot) slots_.SetWarned(*slot, false);
    // Handed off first, so the call's end is fixed at the poll that saw it
    // end, whatever the Connection Status dialog then asks.
    const ActiveConnection ended = *copy;
    if (hooks_.postFinishedCall) hooks_.postFinishedCall(slot, std::move(copy));
    if (hooks_.connectionEnded) hooks_.connectionEnded(ended);
}

} // namespace tollwick
