#pragma once
// Remote access over pppd: the pppd processes are found through their pid
// files, and each link a pppd makes (every dial, every redial under
// "persist") is one connection with a handle of its own. A link dials until
// its interface exists, is device connected while the interface is down,
// Connected while it is up, and Disconnected once it has been device
// connected and the interface goes down or away; its handle is then released
// and the pppd's next link starts dialling. In demand mode the interface is
// up while the line is idle: there a link is up from the moment the peer
// delivers packets (the interface's receive counter moves) until the line
// has been idle for pppd's own idle time. Every root directory is a setting
// so that fixture trees can stand in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/remote_access.h"
#include "platform/short_file.h"

namespace tollwick {

struct PppdSettings {
    std::string runDir = "/run";           // pppN.pid, ppp-LINK.pid, IFNAME.pid
    std::string netDir = "/sys/class/net"; // IFNAME/flags, ifindex, statistics
    std::string pppDir = "/etc/ppp";       // options, peers/NAME
    std::string procDir = "/proc";         // PID/stat, PID/cmdline
    // Put before absolute paths named in peer files (chat scripts); empty on a real system.
    std::string fileRoot;
    // Sends a signal to a process; ::kill when empty.
    std::function<int(pid_t, int)> sendSignal;
    // Leaves out the pppd processes NetworkManager started (its pppd plugin).
    bool skipNetworkManagerPppd = false;
    // Monotonic milliseconds for demand-mode idle times; the steady clock when empty.
    std::function<int64_t()> nowMs;
    // Changes in runDir are told by the kernel; false: found by stamps alone.
    bool watchRunDir = true;
};

class PppdRemoteAccess final : public RemoteAccess {
public:
    explicit PppdRemoteAccess(PppdSettings settings = {});

    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    // The state found by the last enumeration. An ended link is Disconnected
    // once, then released.
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    // The peer's dial string: no area code, the option off.
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    // SIGTERM, only while the process id still belongs to the tracked pppd.
    uint32_t HangUp(RemoteHandle handle) override;
    // "pppd:PID:START:IFINDEX" (the process, its start time in clock ticks
    // after boot, the link's interface index), up since the later of the
    // process's start and its pid file's last change.
    uint32_t GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) override;

private:
    enum class Phase { Dialling, DeviceConnected, Connected, Ended };

    struct Interface {
        bool present = false;
        bool up = false;
        unsigned long long index = 0; // 0: not known
        unsigned long long received = 0, sent = 0;
    };

    struct Link {
        RemoteHandle handle = 0;
        Phase phase = Phase::Dialling;
        unsigned long long interfaceIndex = 0;
        // The interface left behind by the link before: not this link's.
        bool waitForFreshInterface = false;
        unsigned long long staleIndex = 0;
        // Demand mode: the counters last seen and when they last moved.
        bool haveCounters = false;
        unsigned long long received = 0, sent = 0;
        int64_t lastTrafficMs = 0;
        bool listed = false;   // an ended link has been enumerated
        bool reported = false; // an ended link has been reported Disconnected
    };

    struct Process {
        pid_t pid = 0;
        unsigned long long startTime = 0; // from PID/stat: tells a reused pid apart
        std::string entryName;
        std::string deviceType;
        std::string deviceName;
        std::string fixedInterface; // named by the options (unit, ifname)
        std::string interfaceName;  // the one in use, once known
        int64_t pidFileSeconds = 0; // when its pid files last changed (0: not known)
        bool demand = false;
        int64_t idleMs = 0;
        Link link;
        std::optional<Link> ended;
    };

    void Refresh();
    bool PidFilesUnchanged(const PathStamp& runStamp) const;
    // The start time of a pppd process; nothing when the pid is not a pppd.
    std::optional<unsigned long long> StartTimeOf(pid_t pid) const;
    bool StillRunning(const Process& process) const;
    // When the process started, from its start time and the boot time.
    std::optional<Instant> StartInstantOf(const Process& process) const;
    std::optional<Process> Discover(pid_t pid) const;
    Interface ReadInterface(const std::string& name, bool withCounters) const;
    void Advance(Process& process);
    void EndLink(Process& process, const Interface& now);
    Link NewLink();
    int64_t Now() const;
    Process* ProcessOf(RemoteHandle handle);

    PppdSettings settings_;
    std::vector<Process> processes_; // in the order first found
    RemoteHandle nextHandle_ = 1;
    // The run directory and the pid files in it as last read (used while
    // the directory cannot be watched).
    PathStamp runStamp_;
    std::vector<std::pair<std::string, PathStamp>> pidStamps_;
    FolderWatch runWatch_; // pid files added, removed, replaced or rewritten
};

// The number of the dial command in a peer file or chat script
// ("ATX3DT 01632 960123" gives "01632960123"), with "\T" replaced by the
// number given to chat with -T; empty when there is none.
std::string DialledNumberIn(const std::string& text, const std::string& telephone = {});

} // namespace tollwick
