#include "platform/remote_access_factory.h"

#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "platform/windows/ras_remote_access.h"

namespace tollwick {

// Windows: the remote-access service by default, the simulator on request.
std::unique_ptr<RemoteAccess> CreateRemoteAccess(const std::string& kind, std::string* error) {
    if (kind.empty() || kind == "auto" || kind == "ras") return std::make_unique<RasRemoteAccess>();
    if (kind == "simulator") return std::make_unique<SimRemoteAccess>(sim::SimStateDir());
    if (error)
        *error = "unknown remote-access backend '" + kind + "' (known: auto, ras, simulator)";
    return nullptr;
}

} // namespace tollwick
