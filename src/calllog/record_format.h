#pragma once
// The byte layout of the call log: records one after another, nothing before,
// between or after them. Little-endian on every host; strings are raw bytes
// behind a 1-, 3- or 7-byte length prefix.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"

namespace tollwick {

// Smallest record: four empty strings and no segments.
inline constexpr size_t kMinRecordBytes = 36;
inline constexpr size_t kSegmentBytes = 17;

// Appends the bytes of one record.
void EncodeRecord(const CallRecord& record, std::string& out);
std::string EncodeRecord(const CallRecord& record);
// Bytes of a whole log of the records from firstIndex on.
std::string EncodeRecords(const std::vector<CallRecord>& records, size_t firstIndex = 0);

// The outcome of walking a log from its first byte.
struct LogWalk {
    bool whole = true;     // the bytes end exactly on a record boundary
    size_t records = 0;    // whole records found
    size_t wholeBytes = 0; // bytes taken by them: the offset of the first damaged byte
    std::string problem;   // what is wrong at wholeBytes (empty when whole)
};

// Walks the bytes record by record and stops at the first record that does not
// fit in them. Appends the records to `records` when given (an empty call type
// reads as "Not available"). Never reads past the bytes and never allocates
// more than they hold.
LogWalk WalkLog(std::string_view bytes, std::vector<CallRecord>* records);

} // namespace tollwick
