#pragma once
// A finished call waiting to be logged: the connection copy and what its first
// logging attempt fixed, so that a late retry logs it as it ended.

#include <string>

#include "monitor/active_connection.h"
#include "platform/datetime.h"

namespace tollwick {

struct FinishedCall {
    ActiveConnection connection;
    bool stamped = false;       // set by the first attempt
    DateTime endTime;           // the first attempt's "now"
    std::string phoneLineKey;   // the line current then ("PhoneLine1")
    std::string phoneLineName;  // and its display name, as logged
};

} // namespace tollwick
