#pragma once
// Walking the call log one record at a time.
//
// A walker reads the log through a window of its bytes, so its memory is
// bounded by the largest record, not by the log. Each step gives the next
// whole record or the next stretch of damaged bytes: the walk does not stop at
// damage.
//
// A whole record is one a writer of ours can have written, not merely bytes
// that fit the layout: its four names hold no byte below TAB (the writer
// writes those as spaces); its times are valid to the second between
// 31 December 1969 and the year 9999 (the system clock's), or not valid and
// zero; it has an entry name or a valid start (zero-filled bytes have
// neither); its cost is a number, zero or a normal float (zero bytes over the
// end of a float leave a subnormal one); it has no more segments than a call
// of its length is cut into; and each segment is a valid length of whole
// seconds (none, or one at least) with such a cost, in band 0-3. Bytes that
// parse but break a rule are damage, wherever the walk meets them.
//
// After damage the walk takes up again at the first later offset where a
// whole record starts; of starts whose records end at the same offset, the
// latest (damaged bytes just before a record can read as the start of a
// longer one). The bytes before it are one damaged stretch. Damage with no
// whole record after it runs to the end of the file: a torn tail, as a writer
// stopped in the middle of a record, or a power loss that left zero bytes,
// leaves it.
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

    // Moves past the whole records that follow in the bytes at hand, without
    // decoding them (a Record step for each); how many.
    size_t skipWholeRecords();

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
    // Ok: a whole record. Short: it runs past the limit, and all of it that is
    // there is as a writer leaves it (a torn record). Bad: not a record a
    // writer leaves. Failed: the file could not be read.
    enum class Parse { Ok, Short, Bad, Failed };
    Parse parse(uint64_t offset, CallRecord* record, uint64_t& end, std::string* problem,
                uint64_t limit);
    // Where the run of zero bytes that ends the file begins (the size when the
    // last byte is not zero).
    Parse zeroTail(uint64_t& at);
    // The first offset after `from` where a whole record starts (the size
    // when there is none).
    Parse findResync(uint64_t from, uint64_t& resync);

    std::unique_ptr<Window> window_;
    uint64_t pos_ = 0;
    uint64_t recordOffset_ = 0;
    uint64_t recordLength_ = 0;
    LogDamage damage_;
    std::string error_;
    bool zeroTailKnown_ = false;
    uint64_t zeroTail_ = 0;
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
