#pragma once
// Small records for the call log tests.

#include <cstdlib>
#include <string>
#include <vector>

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

// The pieces of a damaged file, each "# ... (N bytes) ...\n" + N bytes + "\n";
// what does not follow that form ends the list.
inline std::vector<std::string> MovedPieces(const std::string& content) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < content.size() && content[at] == '#') {
        const size_t eol = content.find('\n', at);
        const size_t open = content.find(" (", at);
        if (eol == std::string::npos || open == std::string::npos || open > eol) break;
        const size_t n = std::strtoul(content.c_str() + open + 2, nullptr, 10);
        if (eol + 1 + n + 1 > content.size() || content[eol + 1 + n] != '\n') break;
        pieces.push_back(content.substr(eol + 1, n));
        at = eol + 1 + n + 1;
    }
    return pieces;
}

} // namespace tollwick::test
