#pragma once
// What the application asks of its open dialogs. The application knows a
// dialog only through its link: the dialog implements the link and registers
// it with the application while it is open (DialogRegistration).

#include <cstddef>

#include "monitor/active_connection.h"

namespace tollwick {

// The open Connection Status dialog, refreshed by the heartbeat.
class StatusDialogLink {
public:
    virtual ~StatusDialogLink() = default;
    // Next and Previous are enabled only with more than one active connection.
    virtual void UpdateNavigationButtons() = 0;
    // Opening, stepping or showing a message: no refresh then.
    virtual bool IsBusy() const = 0;
    // Duration, estimated cost, band in force, limit total.
    virtual void RefreshStatus() = 0;
    // The disconnection handler hands over the ended connection's copy.
    virtual void ConnectionEnded(const ActiveConnection& ended) = 0;
};

// The open Phone Entry Manager.
class PhoneEntryManagerLink {
public:
    virtual ~PhoneEntryManagerLink() = default;
    // A name was appended to the unregistered list at this index.
    virtual void AddUnregisteredEntry(std::size_t index) = 0;
};

} // namespace tollwick
