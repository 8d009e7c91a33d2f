#pragma once
// Remote access over NetworkManager's D-Bus interface (sd-bus): every active
// connection of a metered kind (a GSM or CDMA modem, PPPoE, Bluetooth DUN,
// or any connection whose device is a PPP device) is a call. Its state
// follows the activation: activating dials, activated is Connected,
// deactivating or gone is Disconnected once, then the handle is released.
// Hang-up deactivates that one active connection. Each poll reads the list
// of active connections and the state of the calls it tracks, every D-Bus
// call bounded by a time-out; with no call up, only after NetworkManager has
// signalled a change (or started or gone) since the last poll. While NetworkManager cannot be
// reached the calls keep their last state (no call is taken for ended). Once it is back (or has
// restarted between two polls) every call's path is forgotten: paths are numbered afresh, so a
// call is found again only by its connection's identity (its UUID), under whatever path, and
// keeps its handle; one not listed is held for a grace period (until NetworkManager has reported
// its start-up finished, at most restartGraceMs) before it is taken for ended.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/remote_access.h"

namespace tollwick {

struct NmSettings {
    // A D-Bus address; empty: the system bus.
    std::string busAddress;
    // The longest wait for one D-Bus call.
    uint64_t callTimeoutUs = 25'000;
    // How long after NetworkManager (re)appears a call it no longer lists is
    // held (it may list it again); shorter once it has said it finished
    // starting.
    int64_t restartGraceMs = 10'000;
};

class NmRemoteAccess final : public RemoteAccess {
public:
    explicit NmRemoteAccess(NmSettings settings = {});
    ~NmRemoteAccess() override;
    NmRemoteAccess(const NmRemoteAccess&) = delete;
    NmRemoteAccess& operator=(const NmRemoteAccess&) = delete;

    // kCannotEnumerate when NetworkManager cannot be reached and no call is held.
    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    // The modem's number of a connection being tracked under that name.
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    // kGeneralFailure when NetworkManager refuses or does not answer in time.
    uint32_t HangUp(RemoteHandle handle) override;
    // "nm:UUID:PATH" of the active connection, up since the connection's
    // timestamp when it was already up as it was first seen.
    uint32_t GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) override;

    // Whether the last poll reached NetworkManager.
    bool Reachable() const { return reachable_; }

private:
    struct Bus;
    struct Tracked {
        RemoteHandle handle = 0;
        std::string path; // the active connection's object path; empty until found again
        std::string uuid;
        std::string entryName, deviceType, deviceName, number;
        uint32_t state = 0;       // NetworkManager's activation state
        uint64_t activatedAt = 0; // seconds since 1970; 0: not known
        bool gone = false;
        bool listed = false, reported = false; // once ended
    };

    void Refresh();
    // NetworkManager is (again) on the bus: paths of before mean nothing now.
    void StartGrace(int64_t nowMs);
    bool InGrace(int64_t nowMs);
    int64_t NowMs() const;
    bool Discover(const std::string& path, Tracked& found);
    Tracked* Find(RemoteHandle handle);

    NmSettings settings_;
    std::unique_ptr<Bus> bus_;
    std::vector<Tracked> tracked_;
    std::set<std::string> unmetered_; // active connections that are no calls
    RemoteHandle nextHandle_ = 1;
    bool reachable_ = false;
    bool outage_ = false;      // NetworkManager was out of reach since the last good poll
    bool retry_ = false;       // an active connection could not be read: asked again
    int64_t graceUntilMs_ = 0; // calls not listed are held until then
    bool sawStarting_ = false; // NetworkManager said it was starting, since it appeared
    std::string owner_;        // the unique bus name that held NetworkManager's
};

} // namespace tollwick
