#pragma once
// Chooses the remote-access backend by TOLLWICK_REMOTE_ACCESS: "auto" (or
// nothing) NetworkManager's calls with the pppd processes it did not start,
// "networkmanager", "pppd", or "simulator" (the tollwick-sim state directory);
// on Windows "auto" (or nothing) is the remote-access service, also "ras", or
// "simulator".

#include <memory>
#include <string>

#include "platform/remote_access.h"

namespace tollwick {

// An unknown value is reported on standard error and gives the default backend.
std::unique_ptr<RemoteAccess> CreateRemoteAccessFromEnvironment();

// "auto", "networkmanager", "pppd" or "simulator"; nullptr (and a message in
// error) for anything else.
std::unique_ptr<RemoteAccess> CreateRemoteAccess(const std::string& kind,
                                                 std::string* error = nullptr);

} // namespace tollwick
