#pragma once
// Small records for the call log tests.

#include <string>

#include "calllog/call_record.h"

namespace tollwick::test {

inline CallRecord MakeRecord(int n, int segments = 1) {
    CallRecord r;
    r.phoneLine = "BT";
    r.entryName = "Entry " + std::to_string(n);
    r.phoneNumber = "0845 " + std::to_string(1000 + n);
    r.callType = "Local Call";
    r.startTime = DateTime::fromFields(2000, 1, 3, 10, 0, 0) + TimeSpan::fromSeconds(n * 60LL);
    r.endTime = r.startTime + TimeSpan::fromSeconds(45);
    r.cost = 0.05f * static_cast<float>(n % 7 + 1);
    for (int i = 0; i < segments; ++i)
        r.segments.push_back({TimeSpan::fromSeconds(30 + i), 0.01f * static_cast<float>(i + 1),
                              static_cast<uint8_t>(i % 4)});
    return r;
}

} // namespace tollwick::test
