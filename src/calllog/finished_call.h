#pragma once
// A finished call waiting to be logged: the connection copy and what was fixed
// when it was handed off, so that a late drain or retry logs it as it ended.

#include <optional>
#include <string>

#include "monitor/active_connection.h"
#include "platform/datetime.h"
#include "platform/instant.h"

namespace tollwick {

struct FinishedCall {
    ActiveConnection connection;
    bool stamped = false;              // set when it was handed off
    DateTime endTime;                  // "now" at the hand-off
    std::optional<Instant> endInstant; // and its true instant
    std::string phoneLineKey;          // the line current then ("PhoneLine1")
    std::string phoneLineName;         // and its display name, as logged
};

} // namespace tollwick
