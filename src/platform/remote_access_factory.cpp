#include "platform/remote_access_factory.h"

#include <cstdlib>

#include "platform/standard_error.h"

namespace tollwick {

// The same on every system: each system's folder makes the backends.
std::unique_ptr<RemoteAccess> CreateRemoteAccessFromEnvironment() {
    const char* value = std::getenv("TOLLWICK_REMOTE_ACCESS");
    std::string error;
    // An unset variable becomes the empty name, which selects auto, so only a non-empty unknown
    // name gets past the next line.
    std::unique_ptr<RemoteAccess> access = CreateRemoteAccess(value ? value : "", &error);
    if (access) return access;
    WriteStandardError("Tollwick: TOLLWICK_REMOTE_ACCESS: " + error + "; using auto\n");
    return CreateRemoteAccess("auto");
}

} // namespace tollwick
