#pragma once
// Reading, appending to and repairing the call log file.
//
// Writers (append, repair, rewrite) hold an exclusive lock on the log while
// they have it open; readers take no lock. Before it appends, the writer makes
// sure the file ends on a record boundary: a torn tail left by a crash is
// moved to "<log>.damaged" and cut off, so a new record never lands behind it.

#include <cstddef>
#include <string>
#include <vector>

#include "calllog/call_record.h"

namespace tollwick {

inline constexpr const char* kLogFileName = "Tollwick.log";
inline constexpr const char* kDamagedSuffix = ".damaged";

// AppDataDir()/Tollwick.log.
std::string DefaultLogPath();

struct LogReadResult {
    enum class Status { Whole, Missing, Damaged, Unreadable };
    Status status = Status::Whole;
    size_t records = 0;      // whole records read
    size_t damageOffset = 0; // first damaged byte (Damaged)
    std::string message;     // why (Damaged, Unreadable)
    bool ok() const { return status == Status::Whole; }
};

// Reads every whole record into `records` (cleared first), in file order.
// A missing file reads as Missing with no records.
LogReadResult ReadCallLog(const std::string& path, std::vector<CallRecord>& records);

struct RepairResult {
    bool ok = false;
    size_t keptRecords = 0;
    size_t keptBytes = 0;
    size_t movedBytes = 0; // torn bytes moved to the damaged file
    std::string message;   // why it failed
};

// Cuts a torn tail off the log, appending it to "<log>.damaged" first. A whole
// or missing log is left alone (moved 0).
RepairResult RepairCallLog(const std::string& path);

struct AppendResult {
    bool ok = false;
    size_t movedBytes = 0; // torn bytes moved aside before appending
    std::string message;   // why it failed
};

// Appends one record whole and flushes it to disk, creating the folder (0700)
// and the file (0600) when missing. On failure the file is as it was (apart
// from a repaired torn tail).
AppendResult AppendCallRecord(const std::string& path, const CallRecord& record);

} // namespace tollwick
