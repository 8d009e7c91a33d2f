// Writes a call log of N records with the log's own record encoder:
//   make-call-log PATH N
// Records are one-minute calls a minute apart, from 2000-01-03 on.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calllog/record_format.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-call-log PATH RECORDS\n");
        return 2;
    }
    const long long count = std::atoll(argv[2]);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    using namespace tollwick;
    const DateTime first = DateTime::fromFields(2000, 1, 3, 10, 0, 0);
    std::string bytes;
    for (long long n = 0; n < count; ++n) {
        CallRecord r;
        r.phoneLine = "BT";
        // Name and number repeat together every 50 records, so record 53 is "Entry 3" with "0845
        // 1003".
        r.entryName = "Entry " + std::to_string(n % 50);
        r.phoneNumber = "0845 " + std::to_string(1000 + n % 50);
        r.callType = "Local Call";
        r.startTime = first + TimeSpan::fromSeconds(n * 120);
        r.endTime = r.startTime + TimeSpan::fromSeconds(60);
        // Costs run from 0.05 to 0.35 in a cycle of seven and the segment's last value from 0 to 3
        // in a cycle of four, so the pair repeats after 28 records.
        r.cost = 0.05f * static_cast<float>(n % 7 + 1);
        r.segments.push_back({TimeSpan::fromSeconds(60), r.cost, static_cast<uint8_t>(n % 4)});
        EncodeRecord(r, bytes);
        // Encoded records gather in bytes until they pass 1 MiB. The last record flushes whatever
        // remains, and a count of 0 leaves an empty file.
        if (bytes.size() > (1 << 20) || n + 1 == count) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
                std::perror(argv[1]);
                return 1;
            }
            bytes.clear();
        }
    }
    // Buffered data may reach the disk only at the close, so a late write error shows here.
    return std::fclose(file) == 0 ? 0 : 1;
}
