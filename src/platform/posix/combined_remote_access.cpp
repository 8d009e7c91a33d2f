/*
 * Presents two backends as one: their connections are listed together, and a later call on a
 * handle goes to the backend it came from. The handle itself carries that choice in its lowest
 * bit, so no table is kept here. Handles given out by the enumeration must therefore come back
 * unchanged, and are shifted right before a backend sees them.
 */
#include "platform/posix/combined_remote_access.h"

#include <vector>

namespace tollwick {
namespace {

// NetworkManager's handles are even, pppd's odd.
constexpr RemoteHandle kFromPppd = 1;

// Inner handle 5 becomes 10 from NetworkManager and 11 from pppd; shifting either right by one
// gives 5 again.
RemoteHandle Outer(RemoteHandle inner, RemoteHandle source) { return inner << 1 | source; }

// Every connection of one backend; false when it cannot enumerate.
bool ListAll(RemoteAccess& access, std::vector<RemoteConnectionInfo>& listed) {
    // Sixteen slots are a first try. When they are too few, the backend's count sizes the second;
    // a list that has grown again by then counts as a failure.
    listed.assign(16, {});
    std::size_t count = 0;
    uint32_t result = access.EnumConnections(listed, count);
    if (result == remote_error::kBufferTooSmall) {
        listed.assign(count, {});
        result = access.EnumConnections(listed, count);
    }
    if (result != remote_error::kSuccess) {
        listed.clear();
        return false;
    }
    // Drops the unused slots, so that the size of the list is the number of connections.
    listed.resize(std::min(count, listed.size()));
    return true;
}

} // namespace

CombinedRemoteAccess::CombinedRemoteAccess(std::unique_ptr<NmRemoteAccess> networkManager,
                                           std::unique_ptr<PppdRemoteAccess> pppd)
    : networkManager_(std::move(networkManager)), pppd_(std::move(pppd)) {}

RemoteAccess* CombinedRemoteAccess::BackendOf(RemoteHandle handle) const {
    if (handle & kFromPppd) return pppd_.get();
    return networkManager_.get();
}

uint32_t CombinedRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                               std::size_t& count) {
    std::vector<RemoteConnectionInfo> fromNm, fromPppd;
    // The results are not looked at: a backend that fails leaves its list empty, and the other's
    // connections are still reported.
    ListAll(*networkManager_, fromNm); // none while NetworkManager is absent
    ListAll(*pppd_, fromPppd);
    // Set before the size check, so a caller whose buffer is too small learns how many slots to
    // bring. Nothing has been written to the buffer by then.
    count = fromNm.size() + fromPppd.size();
    if (count > buffer.size()) return remote_error::kBufferTooSmall;
    std::size_t i = 0;
    for (RemoteConnectionInfo& c : fromNm) {
        c.handle = Outer(c.handle, 0);
        buffer[i++] = std::move(c);
    }
    for (RemoteConnectionInfo& c : fromPppd) {
        c.handle = Outer(c.handle, kFromPppd);
        buffer[i++] = std::move(c);
    }
    return remote_error::kSuccess;
}

uint32_t CombinedRemoteAccess::GetConnectStatus(RemoteHandle handle,
                                                RemoteConnectionStatus& status) {
    return BackendOf(handle)->GetConnectStatus(handle >> 1, status);
}

uint32_t CombinedRemoteAccess::GetEntryProperties(const std::string& entryName,
                                                  PhonebookEntry& entry) {
    // An entry name carries no source bit, so both are asked in turn; NetworkManager wins when
    // both know the name.
    if (networkManager_->GetEntryProperties(entryName, entry) == remote_error::kSuccess)
        return remote_error::kSuccess;
    return pppd_->GetEntryProperties(entryName, entry);
}

uint32_t CombinedRemoteAccess::HangUp(RemoteHandle handle) {
    return BackendOf(handle)->HangUp(handle >> 1);
}

uint32_t CombinedRemoteAccess::GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) {
    return BackendOf(handle)->GetConnectionOrigin(handle >> 1, origin);
}

} // namespace tollwick
