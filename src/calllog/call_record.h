#pragma once
// One logged call as the readers hold it.

#include <string>
#include <string_view>
#include <vector>

#include "costing/call_segment.h"
#include "platform/datetime.h"

namespace tollwick {

// What a reader shows for a call whose entry had no call type.
inline constexpr std::string_view kCallTypeNotAvailable = "Not available";

struct CallRecord {
    std::string phoneLine;   // display name of the line the call was priced on
    std::string entryName;   // dial-up entry of the connection
    std::string phoneNumber; // may be empty
    std::string callType;    // display name; empty in the file for an unregistered entry
    DateTime startTime;
    DateTime endTime;
    float cost = 0.0f;
    std::vector<CallSegment> segments;
    TimeSpan duration; // endTime - startTime, computed on reading
};

} // namespace tollwick
