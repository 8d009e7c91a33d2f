// Any bytes as a running-calls file: the parse neither crashes nor hangs, and
// the calls it gives are written and read back as the same calls.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "calllog/running_calls.h"

namespace {

using namespace tollwick;

bool Same(const KeptCall& a, const KeptCall& b) {
    return a.entryName == b.entryName && a.phoneNumber == b.phoneNumber &&
           a.phoneLineKey == b.phoneLineKey && a.phoneLineName == b.phoneLineName &&
           a.callType == b.callType && a.startInstant == b.startInstant &&
           WallSeconds(a.startTime) == WallSeconds(b.startTime) && a.identity == b.identity &&
           a.lastSeen == b.lastSeen && a.deviceType == b.deviceType && a.deviceName == b.deviceName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<KeptCall> calls = ParseRunningCalls(text);
    std::vector<std::string> damage;
    const std::vector<KeptCall> again = ParseRunningCalls(FormatRunningCalls(calls), &damage);
    if (!damage.empty() || again.size() != calls.size()) std::abort();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (!Same(calls[i], again[i])) std::abort();
    return 0;
}
