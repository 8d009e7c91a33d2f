#pragma once
// The byte layout of the call log: records one after another, nothing before,
// between or after them. Little-endian on every host; strings are raw bytes
// behind a 1-, 3- or 7-byte length prefix.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"
#include "calllog/log_reader.h"

namespace tollwick {

// Smallest record: four empty strings and no segments.
inline constexpr size_t kMinRecordBytes = 36;
inline constexpr size_t kSegmentBytes = 17;

// Appends the bytes of one record. A byte below TAB in a name is written as a
// space (the reader takes control bytes in a name for damage); every other
// byte is written as it is.
void EncodeRecord(const CallRecord& record, std::string& out);
std::string EncodeRecord(const CallRecord& record);
// Bytes of a whole log of the records from firstIndex on.
std::string EncodeRecords(const std::vector<CallRecord>& records, size_t firstIndex = 0);

// The outcome of walking log bytes held in memory (see log_reader.h).
struct LogWalk {
    bool whole = true;             // no damaged bytes
    size_t records = 0;            // whole records found, also those after damage
    size_t wholeBytes = 0;         // offset of the first damaged byte (the size when whole)
    std::string problem;           // what is wrong there (empty when whole)
    std::vector<LogDamage> damage; // every damaged stretch, in file order
};

// Walks the bytes record by record, past damage. Appends the records to
// `records` when given (an empty call type reads as "Not available"). Never
// reads past the bytes and never allocates more than they hold.
LogWalk WalkLog(std::string_view bytes, std::vector<CallRecord>* records);

} // namespace tollwick
