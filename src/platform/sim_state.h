#pragma once
// The dial-up simulator's state directory, shared by tollwick-sim (which
// writes it) and the simulator backend (which reads it on every poll).
// One file per connection, "conn-HANDLE", of "key=value" lines, replaced
// whole; a hang-up request is a separate file "hangup-HANDLE" holding its
// time, so that the backend never rewrites a file the tool owns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/remote_access.h"

namespace tollwick::sim {

// A call is Disconnected for this long after it has been hung up or has
// failed; then its handle is released.
constexpr int64_t kReleaseDelayMs = 1000;
// How long a dialled call stays device-connected before it is Connected.
constexpr int64_t kDeviceConnectedMs = 500;

struct SimConnection {
    RemoteHandle handle = 0;
    std::string entryName;
    std::string deviceType = "MODEM";
    std::string deviceName = "Standard 56000 bps Modem";
    std::string areaCode;
    std::string localNumber;
    bool useAreaCode = false;
    int64_t dialledAtMs = 0;          // wall-clock milliseconds since 1970
    int64_t connectAfterMs = 0;       // 0: connected from the start
    std::optional<int64_t> endedAtMs; // hung up or failed: Disconnected from then
    bool failed = false;              // the dial failed before connecting
};

// TOLLWICK_SIM_DIR, else tollwick-sim in the user's private runtime folder
// (empty when there is none).
std::string SimStateDir();
int64_t SimNowMs();

std::string ConnectionFileName(RemoteHandle handle);
std::string HangUpFileName(RemoteHandle handle);

std::string FormatSimConnection(const SimConnection& connection);
// Nothing when the text is not a whole connection file.
std::optional<SimConnection> ParseSimConnection(const std::string& text);

// The connection of a handle with any hang-up request applied; nothing when
// there is no readable file for it.
std::optional<SimConnection> LoadSimConnection(const std::string& dir, RemoteHandle handle);
// Every readable connection, in handle order; damaged files are skipped.
std::vector<SimConnection> LoadSimConnections(const std::string& dir);

// The state at a moment; nothing once the handle has been released.
std::optional<int32_t> SimStateAt(const SimConnection& connection, int64_t nowMs);

// Records a hang-up request unless one is there already. False on failure.
bool RequestSimHangUp(const std::string& dir, RemoteHandle handle, int64_t nowMs);

} // namespace tollwick::sim
