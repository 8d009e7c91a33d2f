#pragma once
// Chooses the remote-access backend: TOLLWICK_REMOTE_ACCESS=simulator selects
// the tollwick-sim state directory, "pppd" (or nothing) the pppd processes.

#include <memory>
#include <string>

#include "platform/remote_access.h"

namespace tollwick {

// An unknown value is reported on standard error and gives the default backend.
std::unique_ptr<RemoteAccess> CreateRemoteAccessFromEnvironment();

// "pppd" or "simulator"; nullptr (and a message in error) for anything else.
std::unique_ptr<RemoteAccess> CreateRemoteAccess(const std::string& kind,
                                                 std::string* error = nullptr);

} // namespace tollwick
