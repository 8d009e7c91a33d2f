#pragma once
// Logged calls made from their segments, for the report and chart tests.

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

} // namespace tollwick::test
