/*
 * Makes logged calls whose phone number carries their duration: 90 seconds gives "0845 90", so the
 * number in a row identifies its call.
 */
#pragma once
// Calls for the report tests.

#include <string>

#include "calllog/call_record.h"
#include "support/call_records.h"

namespace tollwick::test {

inline CallRecord ReportCall(const std::string& entry, DateTime start, long long seconds,
                             float cost, const std::string& callType = "Local Call") {
    return LoggedCall(entry, start, seconds, cost, callType, "0845 " + std::to_string(seconds));
}

} // namespace tollwick::test
