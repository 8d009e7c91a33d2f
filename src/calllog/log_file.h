#pragma once
// Reading, appending to and repairing the call log file.
//
// Writers (append, repair, rewrite) hold an exclusive lock on the log while
// they have it open; readers take no lock. Before it appends, the writer makes
// sure the log holds only whole records: damaged bytes (a torn tail left by a
// crash, or a damaged stretch with whole records after it) are moved to
// "<log>.damaged" and cut out, and every whole record stays. Each piece moved
// there is preceded by one text line that says where it came from:
//     # Tollwick.log bytes 1200-1263 (64 bytes) moved 2026-12-18 17:05:00: why
// followed by the bytes as they were and a newline.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calllog/call_record.h"
#include "calllog/log_reader.h"
#include "platform/file_reader.h"

namespace tollwick {

inline constexpr const char* kLogFileName = "Tollwick.log";
inline constexpr const char* kDamagedSuffix = ".damaged";

// AppDataDir()/Tollwick.log.
std::string DefaultLogPath();

struct LogReadResult {
    enum class Status { Whole, Missing, Damaged, Unreadable };
    Status status = Status::Whole;
    size_t records = 0;            // whole records read, also those after damage
    size_t damageOffset = 0;       // first damaged byte (Damaged)
    std::vector<LogDamage> damage; // every damaged stretch (Damaged)
    std::string message;           // why (Damaged, Unreadable)
    bool ok() const { return status == Status::Whole; }
};

// Reads every whole record into `records` (cleared first), in file order,
// reading past damaged stretches. A missing file reads as Missing with no
// records.
// withSegments false leaves every record's segments empty (less memory for
// readers that show no cost breakdown).
LogReadResult ReadCallLog(const std::string& path, std::vector<CallRecord>& records,
                          bool withSegments = true);
// The same read handing each whole record to `each` (it may keep it) instead.
LogReadResult ReadCallLog(const std::string& path,
                          const std::function<void(CallRecord&, LogWalker&)>& each);

// "damaged at byte 1200: why" for one stretch; every range for more.
std::string DamageText(const std::vector<LogDamage>& damage);

// Told to the user once when damaged bytes were moved out of the log to
// damagedPath; empty when none were.
std::string LogDamageNotice(const std::vector<LogDamage>& moved, const std::string& damagedPath);

struct RepairResult {
    bool ok = false;
    size_t keptRecords = 0;
    size_t keptBytes = 0;
    size_t movedBytes = 0;        // damaged bytes moved to the damaged file
    std::vector<LogDamage> moved; // where they were in the log
    std::string message;          // why it failed
};

// Moves the damaged stretches of the log to "<log>.damaged" and keeps every
// whole record. A whole or missing log is left alone (moved 0).
RepairResult RepairCallLog(const std::string& path);

struct AppendResult {
    bool ok = false;
    size_t movedBytes = 0;        // damaged bytes moved aside before appending
    std::vector<LogDamage> moved; // where they were in the log
    std::string message;          // why it failed
    std::string damageLeft;       // why damage stayed in the log (the damaged file is not ours)
};

// Appends records to one log. It remembers the log as it left it (where the
// whole records end, which file it was, its size and times) and walks the log
// again only when the file is not as it left it.
class CallLogAppender {
public:
    explicit CallLogAppender(std::string path) : path_(std::move(path)) {}

    // Appends one record whole and flushes it to disk, creating the folder
    // (0700) and the file (0600) when missing. On failure the file is as it
    // was (apart from damage moved aside) and the record is not in it.
    AppendResult append(const CallRecord& record);

    const std::string& path() const { return path_; }

    // A walk of the log under its lock (the start-up purge) found it whole as
    // `walked` describes it: the next append walks it only if it has changed
    // since, as after an append of its own.
    void KnowWhole(const FileIdentity& walked) { left_ = walked; }
    // How many times the appender has walked the log.
    size_t walks() const { return walks_; }

private:
    std::string path_;
    std::optional<FileIdentity> left_; // the log as the last append (or KnowWhole) left it
    size_t walks_ = 0;
};

// Appends one record with a fresh appender (the log is walked).
AppendResult AppendCallRecord(const std::string& path, const CallRecord& record);

} // namespace tollwick
