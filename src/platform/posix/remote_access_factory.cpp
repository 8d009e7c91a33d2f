/*
 * Turns a backend name into a RemoteAccess object that the caller owns. Only the plain pppd choice
 * reads TOLLWICK_PPPD_ROOT; the automatic one starts from default settings. An unknown name gives
 * null.
 */
#include "platform/remote_access_factory.h"

#include <cstdlib>

#include "platform/posix/combined_remote_access.h"
#include "platform/posix/nm_remote_access.h"
#include "platform/posix/pppd_remote_access.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"

namespace tollwick {
namespace {

// TOLLWICK_PPPD_ROOT: a tree standing in for /run, /proc, /sys/class/net and
// /etc/ppp (tests). Its pids name no processes of this system, so nothing is
// signalled.
PppdSettings PppdSettingsFromEnvironment() {
    PppdSettings settings;
    const char* root = std::getenv("TOLLWICK_PPPD_ROOT");
    // Unset, empty or relative: the defaults stay, and with them the real directories and ::kill.
    if (!root || *root != '/') return settings;
    const std::string base = root;
    settings.runDir = base + "/run";
    settings.netDir = base + "/sys/class/net";
    settings.pppDir = base + "/etc/ppp";
    settings.procDir = base + "/proc";
    // With root /tmp/t, a chat script named as /etc/chat in a peer file becomes /tmp/t/etc/chat.
    settings.fileRoot = base;
    // Must not be left empty, which would mean ::kill; -1 is kill's own failure result.
    settings.sendSignal = [](pid_t, int) { return -1; };
    return settings;
}

} // namespace

std::unique_ptr<RemoteAccess> CreateRemoteAccess(const std::string& kind, std::string* error) {
    if (kind.empty() || kind == "auto") {
        PppdSettings pppd;
        // Leaves NetworkManager's pppd links to the other backend, so that none is found by both.
        pppd.skipNetworkManagerPppd = true;
        return std::make_unique<CombinedRemoteAccess>(std::make_unique<NmRemoteAccess>(),
                                                      std::make_unique<PppdRemoteAccess>(pppd));
    }
    if (kind == "pppd") return std::make_unique<PppdRemoteAccess>(PppdSettingsFromEnvironment());
    if (kind == "networkmanager") return std::make_unique<NmRemoteAccess>();
    if (kind == "simulator") return std::make_unique<SimRemoteAccess>(sim::SimStateDir());
    // Written on failure only: success leaves the caller's string as it was.
    if (error)
        *error = "unknown remote-access backend '" + kind +
                 "' (known: auto, networkmanager, pppd, simulator)";
    return nullptr;
}

} // namespace tollwick
