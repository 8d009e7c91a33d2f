#pragma once
// Calls for the report tests.

#include <string>

#include "calllog/call_record.h"

namespace tollwick::test {

inline CallRecord ReportCall(const std::string& entry, DateTime start, long long seconds,
                             float cost, const std::string& callType = "Local Call") {
    CallRecord r;
    r.phoneLine = "BT";
    r.entryName = entry;
    r.phoneNumber = "0845 " + std::to_string(seconds);
    r.callType = callType;
    r.startTime = start;
    r.endTime = start + TimeSpan::fromSeconds(seconds);
    r.cost = cost;
    r.duration = r.endTime - r.startTime;
    if (cost > 0) r.segments = {{TimeSpan::fromSeconds(seconds), cost, 0}};
    return r;
}

} // namespace tollwick::test
