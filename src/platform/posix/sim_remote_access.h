#pragma once
// Remote access over the dial-up simulator's state directory, which
// tollwick-sim may change at any time. Its files are replaced by rename, so
// the directory's own stamp tells when they must be read again.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/sim_state.h"
#include "platform/remote_access.h"
#include "platform/short_file.h"

namespace tollwick {

class SimRemoteAccess final : public RemoteAccess {
public:
    using NowFunction = std::function<int64_t()>; // wall-clock milliseconds

    explicit SimRemoteAccess(std::string stateDir, NowFunction now = {});

    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    // Ends the simulated call: Disconnected for a second, then released.
    uint32_t HangUp(RemoteHandle handle) override;

    const std::string& StateDir() const { return dir_; }

private:
    int64_t Now() const;
    // The connections in the directory, read again only when it has changed.
    const std::vector<sim::SimConnection>& Connections();

    std::string dir_;
    NowFunction now_;
    PathStamp stamp_;
    std::vector<sim::SimConnection> connections_;
};

} // namespace tollwick
