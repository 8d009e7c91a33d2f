#pragma once
// Remote access over pppd: a connection is one running pppd, found through
// its pid files; the handle is its process id. The state follows the process
// and its ppp interface: dialling until the interface exists, device
// connected while it is down, Connected while it is up, Disconnected once it
// has been up and is down or gone again; released when the process has ended.
// Every root directory is a setting so that fixture trees can stand in.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/remote_access.h"

namespace tollwick {

struct PppdSettings {
    std::string runDir = "/run";           // pppN.pid, ppp-LINK.pid
    std::string netDir = "/sys/class/net"; // pppN/flags
    std::string pppDir = "/etc/ppp";       // peers/NAME
    std::string procDir = "/proc";         // PID/stat, PID/cmdline, PID/comm
    // Put before absolute paths named in peer files (chat scripts); empty on a real system.
    std::string fileRoot;
    // Sends a signal to a process; ::kill when empty.
    std::function<int(pid_t, int)> sendSignal;
};

class PppdRemoteAccess final : public RemoteAccess {
public:
    explicit PppdRemoteAccess(PppdSettings settings = {});

    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    // The peer's dial string: no area code, the option off.
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    // SIGTERM, only while the process id still belongs to the tracked pppd.
    uint32_t HangUp(RemoteHandle handle) override;

private:
    struct Tracked {
        pid_t pid = 0;
        unsigned long long startTime = 0; // from PID/stat: tells a reused pid apart
        std::string entryName;
        std::string deviceType;
        std::string deviceName;
        std::string interfaceName; // pppN once known
        bool wasUp = false;
    };

    void Refresh();
    // The start time of a pppd process; nothing when the pid is not a pppd.
    std::optional<unsigned long long> StartTimeOf(pid_t pid) const;
    bool StillRunning(const Tracked& tracked) const;
    std::optional<Tracked> Discover(pid_t pid) const;
    int32_t StateOf(Tracked& tracked) const;

    PppdSettings settings_;
    std::vector<Tracked> tracked_; // in the order first found
};

// The number of a dial string ("ATDT01632960123" gives "01632960123") in a
// peer file or chat script; empty when there is none.
std::string DialledNumberIn(const std::string& text);

} // namespace tollwick
