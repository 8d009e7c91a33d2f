#pragma once
// The calls up now, as `tollwick-cli status` finds them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/instant.h"

namespace tollwick::cli {

struct UpCall {
    std::string entryName;
    std::string phoneNumber;
    DateTime startTime;                  // local
    std::optional<Instant> startInstant; // the true start, when known
    bool startGuessed = false;           // timed from when it was first seen
    std::string phoneLineName;           // the line it is kept with; empty: the current one
};

struct UpCalls {
    std::vector<UpCall> calls;
    std::string note; // why the list may be short, for standard error
};

using UpCallsSource = std::function<UpCalls(const std::string& logPath)>;

// The calls Tollwick keeps up now in the running-calls file beside the call
// log at logPath (calllog/running_calls.h).
UpCalls ReadUpCalls(const std::string& logPath);
// Tests: another source; an empty one restores ReadUpCalls.
void SetUpCallsSource(UpCallsSource source);
const UpCallsSource& CurrentUpCallsSource();

} // namespace tollwick::cli
