#pragma once
// One tracked dial-up connection. The monitor owns the entries of its table;
// a copy handed out is owned by whoever receives it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "platform/instant.h"

namespace tollwick {

using ConnectionHandle = uint32_t;

struct ActiveConnection {
    ConnectionHandle hConnection = 0;
    int seenThisPoll = 0;     // seen by the current poll; never copied
    int alreadyConnected = 0; // connected when first seen: start time is a best guess
    float callCost = 0.0f;    // estimated cost so far (main window's heartbeat)
    float periodCost = 0.0f;  // estimated limit-period cost including this call
    std::string deviceType;
    std::string deviceName;
    std::string entryName;
    std::string phoneNumber;
    int ended = 1; // 1: pending or finished, 0: active and being timed
    DateTime startTime;
    std::optional<Instant> startInstant; // the true start, stamped with startTime
    TimeSpan periodHours;                // estimated limit-period hours including this call
    std::string identity;                // the backend's identity of the connection
    bool startFromLink = false; // already connected: timed from when the backend says it came up
    bool resumed = false;       // a call kept on disk by an earlier run, timed from its true start
};

// The true start of a call: the stamped instant, or the start time read as
// local time.
inline std::optional<Instant> StartInstantOf(const ActiveConnection& connection) {
    return connection.startInstant ? connection.startInstant : InstantOfLocal(connection.startTime);
}

} // namespace tollwick
