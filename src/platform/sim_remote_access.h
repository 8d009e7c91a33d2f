#pragma once
// Remote access over the dial-up simulator's state directory, which
// tollwick-sim may change at any time. The directory is read again only when
// a watch on it (or, without one, its own stamp: its files are replaced by
// rename) says it has changed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/remote_access.h"
#include "platform/short_file.h"
#include "platform/sim_state.h"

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
    // "sim:HANDLE:DIALLED-AT", up since the call's device connected.
    uint32_t GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) override;
    // Within a poll the directory is looked at once, at the first call.
    void BeginPoll() override;
    void EndPoll() override;
    // The folder watch's handle, where the system gives one.
    NativeHandle TakeChangeHandle() override { return watch_.TakeWaitHandle(); }
    void OnChangeReady() override { watch_.Collect(); }

    const std::string& StateDir() const { return dir_; }

private:
    int64_t Now() const;
    // The connections in the directory, read again only when it has changed.
    const std::vector<sim::SimConnection>& Connections();

    std::string dir_;
    NowFunction now_;
    FolderWatch watch_;
    PathStamp stamp_; // used while the directory cannot be watched
    std::vector<sim::SimConnection> connections_;
    int pollDepth_ = 0;
    bool lookedThisPoll_ = false;
};

} // namespace tollwick
