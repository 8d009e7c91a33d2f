#pragma once
// The large call log of the report benchmarks.

#include <string>

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick::test {

inline constexpr int kBigLogCalls = 100000;

// A log of kBigLogCalls calls about 400 s apart from 1 December 2025 08:00
// (over a year), through five entries and four call types (one without a
// name), each of one to three segments, written once by the log's own record
// writer; the file stays until the process ends.
inline const std::string& BigCallLog() {
    static TempDir dir;
    static const std::string path = [] {
        const char* entries[] = {"Demon Internet", "Zen", "BT Internet", "Work VPN", "Freeserve"};
        const char* types[] = {"Local Call", "National Call", "Low Call", ""};
        std::string bytes;
        DateTime start = DateTime::fromFields(2025, 12, 1, 8, 0, 0);
        for (long long n = 0; n < kBigLogCalls; ++n) {
            CallRecord r;
            r.phoneLine = "BT";
            r.entryName = entries[n % 5];
            r.phoneNumber = "0845 079 " + std::to_string(1000 + n % 37);
            r.callType = types[n % 4];
            start = start + TimeSpan::fromSeconds(200 + (n * 7919) % 400);
            r.startTime = start;
            r.endTime = start + TimeSpan::fromSeconds(30 + (n * 104729) % 7200);
            r.cost = 0.01f * static_cast<float>((n * 31) % 1000);
            for (int s = 0; s < 1 + n % 3; ++s)
                r.segments.push_back({TimeSpan::fromSeconds(30), r.cost / 3, uint8_t(s)});
            EncodeRecord(r, bytes);
        }
        const std::string p = dir.file("Tollwick.log");
        WriteFileAtomically(p, bytes);
        return p;
    }();
    return path;
}

} // namespace tollwick::test
