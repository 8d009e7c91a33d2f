#pragma once
// The default remote access on Linux: NetworkManager's calls while its
// service can be reached, together with the pppd processes it did not start
// (those it started are its own calls already); pppd alone when there is no
// NetworkManager. Each backend's handles are kept apart by their lowest bit.

#include <memory>

#include "platform/posix/nm_remote_access.h"
#include "platform/posix/pppd_remote_access.h"

namespace tollwick {

class CombinedRemoteAccess final : public RemoteAccess {
public:
    CombinedRemoteAccess(std::unique_ptr<NmRemoteAccess> networkManager,
                         std::unique_ptr<PppdRemoteAccess> pppd);

    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    uint32_t HangUp(RemoteHandle handle) override;
    uint32_t GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) override;

private:
    RemoteAccess* BackendOf(RemoteHandle handle) const;

    std::unique_ptr<NmRemoteAccess> networkManager_;
    std::unique_ptr<PppdRemoteAccess> pppd_;
};

} // namespace tollwick
