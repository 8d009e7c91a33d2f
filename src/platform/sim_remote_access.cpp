/*
 * Answers the connection monitor from the simulator's state files. Queries go through
 * Connections(), which keeps the last list read and loads it again when the watch or the folder's
 * stamp calls for it. A call's state is not kept: it is worked out from the call's times and the
 * clock at each query, so calls move on while the folder stays the same. HangUp goes past the kept
 * list to the files and leaves a request there for later loads to apply.
 */
#include "platform/sim_remote_access.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/sim_state.h"

namespace tollwick {
namespace {

constexpr uint32_t kDialFailedError = 678; // the line's error of a failed dial: no answer

} // namespace

SimRemoteAccess::SimRemoteAccess(std::string stateDir, NowFunction now)
    : dir_(std::move(stateDir)), now_(std::move(now)), watch_(dir_) {}

int64_t SimRemoteAccess::Now() const { return now_ ? now_() : sim::SimNowMs(); }

// The flag is cleared for a nested poll too, so an inner poll takes a fresh look, and the outer
// one then goes on with what the inner one saw.
void SimRemoteAccess::BeginPoll() {
    ++pollDepth_;
    lookedThisPoll_ = false;
}

void SimRemoteAccess::EndPoll() {
    if (pollDepth_ > 0) --pollDepth_;
}

const std::vector<sim::SimConnection>& SimRemoteAccess::Connections() {
    if (pollDepth_ > 0) {
        if (lookedThisPoll_) return connections_;
        lookedThisPoll_ = true;
    }
    switch (watch_.Check()) {
    case FolderChange::Unchanged: break;
    case FolderChange::Changed: connections_ = sim::LoadSimConnections(dir_); break;
    case FolderChange::Unknown: {
        // The stamp is taken before the load, so a change made during the load shows up against it
        // at the next look. A stamp taken 300 ms after a change is too close to it to be relied
        // on, so the next look loads again.
        const PathStamp stamp = StampPath(dir_);
        if (!UnchangedSince(stamp_, stamp)) {
            connections_ = sim::LoadSimConnections(dir_);
            stamp_ = stamp;
        }
        break;
    }
    }
    return connections_;
}

uint32_t SimRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                          std::size_t& count) {
    const std::vector<sim::SimConnection>& all = Connections();
    count = 0;
    if (all.empty()) return remote_error::kSuccess; // nothing to read the clock for
    const int64_t now = Now();
    for (const sim::SimConnection& c : all) {
        if (!sim::SimStateAt(c, now)) continue; // released
        if (count < buffer.size()) {
            // Assigned in place: the caller's buffer keeps its texts' room.
            RemoteConnectionInfo& info = buffer[count];
            info.handle = c.handle;
            info.entryName.assign(c.entryName, 0, kMaxEntryName);
            info.deviceType.assign(c.deviceType, 0, kMaxDeviceType);
            info.deviceName.assign(c.deviceName, 0, kMaxDeviceName);
        }
        // Counting goes on past the buffer's end: three live calls and room for two fill two
        // records, set count to 3 and give kBufferTooSmall.
        ++count;
    }
    return count > buffer.size() ? remote_error::kBufferTooSmall : remote_error::kSuccess;
}

uint32_t SimRemoteAccess::GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) {
    const std::vector<sim::SimConnection>& all = Connections();
    auto c = std::find_if(all.begin(), all.end(),
                          [handle](const sim::SimConnection& s) { return s.handle == handle; });
    if (c == all.end()) return remote_error::kInvalidHandle;
    std::optional<int32_t> state = sim::SimStateAt(*c, Now());
    if (!state) return remote_error::kInvalidHandle;
    status.state = *state;
    status.error = c->failed ? kDialFailedError : 0;
    status.deviceType.assign(c->deviceType, 0, kMaxDeviceType);
    status.deviceName.assign(c->deviceName, 0, kMaxDeviceName);
    return remote_error::kSuccess;
}

uint32_t SimRemoteAccess::GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) {
    // The phonebook is what the newest call through the entry was dialled with.
    std::optional<sim::SimConnection> newest;
    // The list is in handle order, so the last match has the highest handle and counts as the
    // newest. Released calls count as well while their file can be read.
    for (const sim::SimConnection& c : Connections())
        if (c.entryName == entryName) newest = c;
    if (!newest) return remote_error::kCannotFindEntry;
    entry.areaCode = newest->areaCode;
    entry.localPhoneNumber = newest->localNumber;
    entry.options = newest->useAreaCode ? kUseCountryAndAreaCodes : 0;
    return remote_error::kSuccess;
}

uint32_t SimRemoteAccess::GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) {
    const std::vector<sim::SimConnection>& all = Connections();
    auto c = std::find_if(all.begin(), all.end(),
                          [handle](const sim::SimConnection& s) { return s.handle == handle; });
    if (c == all.end() || !sim::SimStateAt(*c, Now())) return remote_error::kInvalidHandle;
    // The handle alone may come again once the state folder is made afresh.
    origin.identity = "sim:" + std::to_string(c->handle) + ":" + std::to_string(c->dialledAtMs);
    const int64_t connectedMs = c->dialledAtMs + c->connectAfterMs;
    // Rounds down to whole seconds before 1970 too: -1 ms gives second -1, where plain division
    // would give 0.
    origin.upSince = Instant{connectedMs >= 0 ? connectedMs / 1000 : (connectedMs - 999) / 1000};
    return remote_error::kSuccess;
}

uint32_t SimRemoteAccess::HangUp(RemoteHandle handle) {
    const int64_t now = Now();
    // Read afresh from the call's own file, since the kept list may be older than a hang-up
    // already requested.
    std::optional<sim::SimConnection> c = sim::LoadSimConnection(dir_, handle);
    if (!c || !sim::SimStateAt(*c, now)) return remote_error::kInvalidHandle;
    if (c->endedAtMs && *c->endedAtMs <= now) return remote_error::kSuccess; // already ending
    return sim::RequestSimHangUp(dir_, handle, now) ? remote_error::kSuccess
                                                    : remote_error::kGeneralFailure;
}

} // namespace tollwick
