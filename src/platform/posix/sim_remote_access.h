#pragma once
// Remote access over the dial-up simulator's state directory, read afresh on
// every call so that tollwick-sim can change it at any time.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/remote_access.h"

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

    std::string dir_;
    NowFunction now_;
};

} // namespace tollwick
