#pragma once
// Walking the call log one record at a time.
//
// A walker reads the log through a window of its bytes, so its memory is
// bounded by the largest record, not by the log. Each step gives the next
// whole record or the next stretch of damaged bytes: the walk does not stop at
// damage. After a record that does not read (a field out of its range or one
// that runs past the end), it looks for the first later offset from which whole
// records follow, their times as a writer leaves them (valid to the second, or
// not valid and zero): either records that run exactly to the end of the file,
// or kResyncRecords such records in a row. The bytes before that offset are one
// damaged stretch and the walk goes on there. When no such offset exists the
// damage runs to the end of the file: a torn tail, as a writer that was
// stopped leaves.
//
//     LogWalker& walk = ...;
//     CallRecord record;
//     for (;;) {
//         const LogWalker::Step step = walk.next(&record);
//         if (step == LogWalker::Step::Record) { ...record, walk.recordOffset()... }
//         else if (step == LogWalker::Step::Damage) { ...walk.damage()... }
//         else break; // End, or Failed with walk.error()
//     }
//
// Readers take no lock: a walk covers the bytes the file had when it was
// opened.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"
#include "platform/locked_file.h"

namespace tollwick {

// Whole records that must follow damaged bytes, when they do not run to the
// end of the file, for the walk to take up again there.
inline constexpr size_t kResyncRecords = 4;

// A stretch of the log that holds no whole record.
struct LogDamage {
    uint64_t offset = 0; // first damaged byte
    uint64_t length = 0;
    bool torn = false;   // runs to the end of the file
    std::string problem; // what is wrong with the record that starts at offset
    uint64_t end() const { return offset + length; }
};

// "bytes 1200-1263": the range of a damaged stretch, first and last byte.
std::string DamageRangeText(const LogDamage& damage);

// Reads up to count bytes at offset: the number read (fewer at the end of the
// file), or -1 on failure with the reason in error.
using ReadAtFunction =
    std::function<long long(uint64_t offset, char* buffer, size_t count, std::string& error)>;

class LogWalker {
public:
    // Walks bytes held in memory.
    explicit LogWalker(std::string_view bytes);
    // Walks the first `size` bytes that `read` gives.
    LogWalker(ReadAtFunction read, uint64_t size);
    ~LogWalker();
    LogWalker(const LogWalker&) = delete;
    LogWalker& operator=(const LogWalker&) = delete;

    enum class Step { Record, Damage, End, Failed };
    // Moves to the next record (decoded into *record when given; an empty call
    // type reads as "Not available") or damaged stretch.
    Step next(CallRecord* record = nullptr);

    // Of the record of the last Record step.
    uint64_t recordOffset() const { return recordOffset_; }
    uint64_t recordLength() const { return recordLength_; }
    // Its bytes as they are in the log; valid until the next call.
    std::string_view recordBytes();
    // Of the last Damage step.
    const LogDamage& damage() const { return damage_; }
    // Why the last step Failed (the file could not be read).
    const std::string& error() const { return error_; }
    // Bytes the walk covers.
    uint64_t size() const;

private:
    class Window;
    enum class Parse { Ok, Bad, Failed };
    // strict: the times must also be as a writer leaves them (looking for
    // where records start again).
    Parse parse(uint64_t offset, CallRecord* record, uint64_t& end, std::string* problem,
                bool strict = false);
    // Whole records from start: Ok when they run exactly to the end of the
    // bytes or kResyncRecords of them follow each other (their ends in ends).
    Parse chainFrom(uint64_t start, std::vector<uint64_t>& ends);
    Parse findResync(uint64_t from, uint64_t& resync);

    std::unique_ptr<Window> window_;
    uint64_t pos_ = 0;
    uint64_t recordOffset_ = 0;
    uint64_t recordLength_ = 0;
    LogDamage damage_;
    std::string error_;
};

// A walker over a log file opened for reading.
struct OpenedLog {
    ReadStatus status = ReadStatus::Missing;
    std::string error;                 // Failed: why
    std::unique_ptr<LogWalker> walker; // Read
};
OpenedLog OpenLogForWalk(const std::string& path);

// What one whole walk found.
struct LogSummary {
    size_t records = 0;
    uint64_t size = 0;
    std::vector<LogDamage> damage; // in file order; a torn tail is last
    bool failed = false;           // the file could not be read to its end
    std::string error;
    bool whole() const { return damage.empty() && !failed; }
    uint64_t damagedBytes() const;
};

// Walks to the end, handing each record to `each` when given (it may keep it).
LogSummary WalkToEnd(LogWalker& walker,
                     const std::function<void(CallRecord&, LogWalker&)>& each = {});

} // namespace tollwick
