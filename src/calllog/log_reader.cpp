/*
 * Decodes the binary records of the call log one after another and, where bytes do not decode,
 * searches for the place where records start again. The walker keeps a position: each step parses
 * there, and after a bad record it tries later offsets under stricter checks, then reports the
 * bytes in between as damage. Bytes are reached through one window, which serves memory directly
 * or refills a chunk through a read callback. A failed read ends the walk and is kept apart from
 * damage. The helpers at the end open a file for walking and sum up a whole walk.
 */
#include "calllog/log_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "calllog/call_duration.h"
#include "calllog/record_format.h"
#include "platform/file_reader.h"

namespace tollwick {
namespace {

// A refill reads this much, or the requested length when that is greater, cut at the end of the
// walk.
constexpr size_t kChunkBytes = 256 * 1024;
// Farther from 1899-12-30 than any date-time or span (years 100 to 9999) can be.
constexpr double kMaxDays = 4.0e6;

// Numbers lie low byte first and at any alignment, hence the memcpy instead of a pointer cast. On
// a big-endian machine the loop reverses the bytes: 0x11223344 becomes 0x44332211.
template <typename Unsigned>
Unsigned littleAt(const char* p) {
    Unsigned v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        Unsigned swapped = 0;
        for (size_t i = 0; i < sizeof v; ++i) swapped = (swapped << 8) | ((v >> (8 * i)) & 0xFF);
        v = swapped;
    }
    return v;
}

uint32_t u32At(const char* p) { return littleAt<uint32_t>(p); }
uint64_t u64At(const char* p) { return littleAt<uint64_t>(p); }

// Relies on Null staying the highest DateTimeStatus value.
bool statusKnown(uint32_t status) { return status <= static_cast<uint32_t>(DateTimeStatus::Null); }

bool daysPlausible(double days) { return std::isfinite(days) && std::fabs(days) <= kMaxDays; }

// Names hold no control bytes below a tab; the fixed fields that bytes out of
// step would take for text do (statuses, bands, small counts).
bool textSound(std::string_view text) {
    // Without the cast, a signed char would make bytes from 0x80 up negative, and names with
    // accented letters would be refused.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x09) return false;
    return true;
}

// As a writer leaves a time: valid to a whole second, or not valid and zero.
// Bytes that merely fit the layout seldom are.
bool timeSound(uint32_t status, double days) {
    if (status != static_cast<uint32_t>(DateTimeStatus::Valid)) return days == 0.0;
    // A fraction of a day seldom holds a second exactly, so a small error is allowed: 0.5 days is
    // 43200 s and passes, 0.50001 days is 43200.864 s and does not.
    const double seconds = days * 86400.0;
    return std::fabs(seconds - std::round(seconds)) < 1e-3;
}

} // namespace

// The bytes of the log around the place being read: all of them for a walk in
// memory, a chunk read from the file otherwise.
class LogWalker::Window {
public:
    explicit Window(std::string_view bytes)
        : data_(bytes.data()), length_(bytes.size()), size_(bytes.size()) {}
    Window(ReadAtFunction read, uint64_t size) : read_(std::move(read)), size_(size) {}

    uint64_t size() const { return size_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    // The n bytes at offset, or null when they run past the end (or cannot be
    // read: failed()). Valid until the next call.
    const char* at(uint64_t offset, uint64_t n) {
        // n is compared with length_ first, so length_ - n cannot wrap. With start_ 1000 and
        // length_ 500, 100 bytes at offset 1400 fit and 101 do not.
        if (offset >= start_ && n <= length_ && offset - start_ <= length_ - n)
            return data_ + (offset - start_);
        return fill(offset, n);
    }

private:
    const char* fill(uint64_t offset, uint64_t n) {
        // A request past the end returns null without setting failed_, so the caller sees a bad
        // record and not an unreadable file.
        if (offset > size_ || n > size_ - offset || !read_) return nullptr;
        const uint64_t want =
            std::min<uint64_t>(std::max<uint64_t>(kChunkBytes, n), size_ - offset);
        if (want > capacity_) {
            buffer_ = std::make_unique<char[]>(want);
            capacity_ = want;
        }
        const long long got = read_(offset, buffer_.get(), want, error_);
        // A short read is accepted as long as it covers the n bytes asked for; length_ then holds
        // what really arrived.
        if (got < 0 || static_cast<uint64_t>(got) < n) {
            if (got >= 0) error_ = "the file became shorter while it was read";
            failed_ = true;
            // The buffer may have been replaced or partly overwritten by now, so the window is
            // emptied to keep stale bytes from being served.
            length_ = 0;
            return nullptr;
        }
        data_ = buffer_.get();
        start_ = offset;
        length_ = static_cast<uint64_t>(got);
        return data_;
    }

    ReadAtFunction read_;
    std::unique_ptr<char[]> buffer_;
    uint64_t capacity_ = 0;
    const char* data_ = nullptr;
    uint64_t start_ = 0;
    uint64_t length_ = 0;
    uint64_t size_ = 0;
    bool failed_ = false;
    std::string error_;
};

std::string DamageRangeText(const LogDamage& damage) {
    return "bytes " + std::to_string(damage.offset) + "-" + std::to_string(damage.end() - 1);
}

LogWalker::LogWalker(std::string_view bytes) : window_(std::make_unique<Window>(bytes)) {}

LogWalker::LogWalker(ReadAtFunction read, uint64_t size)
    : window_(std::make_unique<Window>(std::move(read), size)) {}

// Defined here because unique_ptr needs the complete Window type to destroy it.
LogWalker::~LogWalker() = default;

uint64_t LogWalker::size() const { return window_->size(); }

// Goes through the window again, which may mean another read if parsing a long record moved it.
// The view is empty when the bytes cannot be read.
std::string_view LogWalker::recordBytes() {
    const char* bytes = window_->at(recordOffset_, recordLength_);
    return bytes ? std::string_view(bytes, recordLength_) : std::string_view();
}

// Reads four length-prefixed texts, a 32-byte block and the segments, and sets end just past them.
// With a null record it only checks. The segments are filled while later ones are still unchecked,
// so record is usable only after Ok.
LogWalker::Parse LogWalker::parse(uint64_t offset, CallRecord* record, uint64_t& end,
                                  std::string* problem, bool strict) {
    Window& in = *window_;
    const uint64_t size = in.size();
    uint64_t p = offset;
    // Null from the window has two meanings; asking failed() first keeps a read error from being
    // reported as damage.
    const auto bad = [&](const std::string& why) {
        if (in.failed()) return Parse::Failed;
        if (problem) *problem = why;
        return Parse::Bad;
    };

    static const char* const kNames[] = {"phone line", "entry name", "phone number", "call type"};
    uint64_t textAt[4], textLength[4];
    for (int i = 0; i < 4; ++i) {
        const char* b = in.at(p, 1);
        if (!b) return bad(std::string(kNames[i]) + " runs past the end of the file");
        uint64_t n = static_cast<uint8_t>(*b);
        ++p;
        // Lengths below 255 take one byte; 0xFF announces a 16-bit length, and 0xFFFF in that a
        // 32-bit one. A text of 300 bytes starts with FF 2C 01.
        if (n == 0xFF) {
            if (!(b = in.at(p, 2)))
                return bad(std::string(kNames[i]) + " runs past the end of the file");
            n = static_cast<uint8_t>(b[0]) | (uint64_t{static_cast<uint8_t>(b[1])} << 8);
            p += 2;
            if (n == 0xFFFF) {
                if (!(b = in.at(p, 4)))
                    return bad(std::string(kNames[i]) + " runs past the end of the file");
                n = u32At(b);
                p += 4;
            }
        }
        if (n > size - p) return bad(std::string(kNames[i]) + " runs past the end of the file");
        // Offsets are kept instead of pointers, since the next window call may refill the buffer.
        textAt[i] = p;
        textLength[i] = n;
        p += n;
    }

    // Start status is at 0, start days at 4, end status at 12, end days at 16, cost at 24 and
    // segment count at 28.
    const char* b = in.at(p, 32);
    if (!b) return bad("times, cost or segment count run past the end of the file");
    const uint32_t startStatus = u32At(b), endStatus = u32At(b + 12);
    const double start = std::bit_cast<double>(u64At(b + 4));
    const double finish = std::bit_cast<double>(u64At(b + 16));
    const float cost = std::bit_cast<float>(u32At(b + 24));
    const uint32_t count = u32At(b + 28);
    p += 32;
    if (!statusKnown(startStatus) || !daysPlausible(start)) return bad("start time is not a date");
    if (!statusKnown(endStatus) || !daysPlausible(finish)) return bad("end time is not a date");
    // Applied only while searching: at a position the walk has reached in step, a time with a
    // fraction of a second is still accepted.
    if (strict && !(timeSound(startStatus, start) && timeSound(endStatus, finish)))
        return Parse::Bad;
    if (strict) {
        for (int i = 0; i < 4; ++i) {
            if (textLength[i] == 0) continue;
            const char* text = in.at(textAt[i], textLength[i]);
            if (!text && in.failed()) return Parse::Failed;
            if (!text || !textSound(std::string_view(text, textLength[i]))) return Parse::Bad;
        }
    }
    // Bounds count by the bytes left before reserve sees it, so a garbled count of billions is
    // refused and not allocated.
    if (count > (size - p) / kSegmentBytes)
        return bad(std::to_string(count) + " segments run past the end of the file");

    if (record) {
        record->segments.clear();
        record->segments.reserve(count);
    }
    for (uint32_t i = 0; i < count; ++i, p += kSegmentBytes) {
        if (!(b = in.at(p, kSegmentBytes))) return bad("segments cannot be read");
        // Within a segment, status is at 0, days at 4, cost at 12 and the band, 0 to 3, at 16.
        CallSegment segment;
        const uint32_t status = u32At(b);
        segment.duration.days = std::bit_cast<double>(u64At(b + 4));
        segment.band = static_cast<uint8_t>(b[16]);
        if (!statusKnown(status) || !daysPlausible(segment.duration.days))
            return bad("segment " + std::to_string(i + 1) + " has no length");
        if (segment.band > 3)
            return bad("segment " + std::to_string(i + 1) + " has an unknown rate band " +
                       std::to_string(segment.band));
        if (record) {
            segment.duration.status = static_cast<DateTimeStatus>(status);
            segment.cost = std::bit_cast<float>(u32At(b + 12));
            record->segments.push_back(segment);
        }
    }
    end = p;
    if (!record) return Parse::Ok;

    std::string* const texts[] = {&record->phoneLine, &record->entryName, &record->phoneNumber,
                                  &record->callType};
    for (int i = 0; i < 4; ++i) {
        if (textLength[i] == 0) {
            texts[i]->clear();
            continue;
        }
        // The range was checked against the size above, so null here can only mean a failed read.
        if (!(b = in.at(textAt[i], textLength[i]))) return Parse::Failed;
        texts[i]->assign(b, textLength[i]);
    }
    record->startTime = {start, static_cast<DateTimeStatus>(startStatus)};
    record->endTime = {finish, static_cast<DateTimeStatus>(endStatus)};
    record->cost = cost;
    // The record stores no total duration; it is derived, so the times and segments must be set
    // first.
    record->duration = CallDuration(record->startTime, record->endTime, record->segments);
    if (record->callType.empty()) record->callType = kCallTypeNotAvailable;
    return Parse::Ok;
}

// Each parse starts where the previous record ended. Fewer than kResyncRecords are enough if the
// last one ends exactly at the end: from offset 900 of 1000, two records of 50 bytes will do.
LogWalker::Parse LogWalker::chainFrom(uint64_t start, std::vector<uint64_t>& ends) {
    const uint64_t size = window_->size();
    ends.clear();
    uint64_t p = start;
    while (p < size && ends.size() < kResyncRecords) {
        uint64_t end = 0;
        const Parse parsed = parse(p, nullptr, end, nullptr, true);
        if (parsed == Parse::Failed) return parsed;
        if (parsed == Parse::Bad) return parsed;
        ends.push_back(end);
        p = end;
    }
    return Parse::Ok;
}

// Tries each offset in turn, from the one after the bad record up to the last that leaves room for
// a smallest record. If none holds, resync is the size, which next() reports as torn.
LogWalker::Parse LogWalker::findResync(uint64_t from, uint64_t& resync) {
    const uint64_t size = window_->size();
    std::vector<uint64_t> ends, laterEnds;
    for (uint64_t candidate = from + 1; candidate + kMinRecordBytes <= size; ++candidate) {
        const Parse parsed = chainFrom(candidate, ends);
        if (parsed == Parse::Failed) return parsed;
        if (parsed == Parse::Bad) continue;
        resync = candidate;
        return Parse::Ok;
    }
    resync = size;
    return Parse::Ok;
}

// Only Record and Damage steps move pos_, and each moves it forward by at least one byte, so the
// walk comes to an end.
LogWalker::Step LogWalker::next(CallRecord* record) {
    if (pos_ >= window_->size()) return Step::End;
    uint64_t end = 0;
    std::string problem;
    Parse parsed = parse(pos_, record, end, &problem);
    if (parsed == Parse::Ok) {
        recordOffset_ = pos_;
        recordLength_ = end - pos_;
        pos_ = end;
        return Step::Record;
    }
    uint64_t resync = 0;
    if (parsed == Parse::Bad) parsed = findResync(pos_, resync);
    if (parsed == Parse::Failed) {
        error_ = window_->error();
        return Step::Failed;
    }
    // A bad record at 1200 with records again from 1264 gives offset 1200 and length 64, and the
    // next step parses at 1264.
    damage_.offset = pos_;
    damage_.length = resync - pos_;
    damage_.torn = resync == window_->size();
    damage_.problem = std::move(problem);
    pos_ = resync;
    return Step::Damage;
}

OpenedLog OpenLogForWalk(const std::string& path) {
    OpenedLog opened;
    // Shared because std::function needs a copyable callable; the copy inside the walker keeps the
    // reader alive after this function returns.
    auto reader = std::make_shared<FileReader>();
    opened.status = reader->open(path);
    if (opened.status == ReadStatus::Failed) opened.error = reader->error();
    // Without Read the walker stays null, so callers must test status before using it.
    if (opened.status != ReadStatus::Read) return opened;
    const uint64_t size = reader->size();
    opened.walker = std::make_unique<LogWalker>(
        [reader](uint64_t offset, char* buffer, size_t count, std::string& error) {
            const long long n = reader->readAt(offset, buffer, count);
            if (n < 0) error = reader->error();
            return n;
        },
        size);
    return opened;
}

uint64_t LogSummary::damagedBytes() const {
    uint64_t total = 0;
    for (const LogDamage& d : damage) total += d.length;
    return total;
}

LogSummary WalkToEnd(LogWalker& walker, const std::function<void(CallRecord&, LogWalker&)>& each) {
    LogSummary summary;
    summary.size = walker.size();
    // One record serves the whole walk; its texts and segments are set afresh for each record, so
    // the callback may move them out.
    CallRecord record;
    for (;;) {
        // With no callback the records are checked and counted but not decoded.
        switch (walker.next(each ? &record : nullptr)) {
        case LogWalker::Step::Record:
            ++summary.records;
            if (each) each(record, walker);
            continue;
        case LogWalker::Step::Damage: summary.damage.push_back(walker.damage()); continue;
        // The counts and damage gathered before the failure stay in the summary.
        case LogWalker::Step::Failed:
            summary.failed = true;
            summary.error = walker.error();
            return summary;
        case LogWalker::Step::End: return summary;
        }
    }
}

} // namespace tollwick
