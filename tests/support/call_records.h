#pragma once
// Logged calls for the report, chart, print and command line tests.

#include <string>
#include <utility>
#include <vector>

#include "calllog/call_record.h"

namespace tollwick::test {

inline CallSegment Segment(long long seconds, float cost, uint8_t band) {
    return {TimeSpan::fromSeconds(seconds), cost, band};
}

// A record that starts at start and lasts as long as its segments; its cost
// their sum.
inline CallRecord RecordOf(DateTime start, std::vector<CallSegment> segments) {
    CallRecord record;
    record.startTime = start;
    TimeSpan total;
    for (const CallSegment& s : segments) {
        total += s.duration;
        record.cost += s.cost;
    }
    record.endTime = start + total;
    record.duration = total;
    record.segments = std::move(segments);
    return record;
}

// A date-time in December 2026.
inline DateTime Dec(int day, int hour, int minute = 0) {
    return DateTime::fromFields(2026, 12, day, hour, minute);
}

// A call on line "BT" from start, lasting seconds, at cost: one Peak segment
// when it cost anything.
inline CallRecord LoggedCall(const std::string& entry, DateTime start, long long seconds,
                             float cost, const std::string& callType = "Local Call",
                             const std::string& number = "0845 079 0791") {
    CallRecord r;
    r.phoneLine = "BT";
    r.entryName = entry;
    r.phoneNumber = number;
    r.callType = callType;
    r.startTime = start;
    r.endTime = start + TimeSpan::fromSeconds(seconds);
    r.duration = r.endTime - r.startTime;
    r.cost = cost;
    if (cost > 0) r.segments = {Segment(seconds, cost, 0)};
    return r;
}

// Sixty calls an hour apart from 1 December 2026 08:00, "Entry 0" to
// "Entry 59": more than one printed page.
inline std::vector<CallRecord> SixtyCalls() {
    std::vector<CallRecord> calls;
    for (int i = 0; i < 60; ++i)
        calls.push_back(LoggedCall("Entry " + std::to_string(i),
                                   Dec(1, 8) + TimeSpan::fromSeconds(i * 3600LL), 60 + i,
                                   0.1f * static_cast<float>(i)));
    return calls;
}

} // namespace tollwick::test
