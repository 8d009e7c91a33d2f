#include "calllog/log_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "calllog/call_duration.h"
#include "calllog/record_format.h"
#include "platform/file_reader.h"

namespace tollwick {
namespace {

constexpr size_t kChunkBytes = 128 * 1024;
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

// Exact for days within kMaxDays; any other double gives some answer.
bool wholeSeconds(double days) {
    const double seconds = days * 86400.0;
    // Adding and taking away 1.5 * 2^52 rounds a number below 2^51 to the
    // nearest whole one, with no conversion to an integer and back.
    constexpr double kRounder = 6755399441055744.0;
    const double nearest = (seconds + kRounder) - kRounder;
    return std::fabs(seconds - nearest) < 1e-3;
}

// Valid times come from the system clock: not before 31 December 1969 (the
// local date of 1970's first second in any zone), not after the year 9999.
constexpr double kFirstClockDay = 25568.0;  // 1969-12-31
constexpr double kLastClockDay = 2958466.0; // 10000-01-01

// As a writer leaves a time: valid to a whole second from the clock's years,
// or not valid and zero. Bytes that merely fit the layout seldom are (zero
// bytes read as 30 December 1899).
bool timeSound(uint32_t status, double days) {
    if (status != static_cast<uint32_t>(DateTimeStatus::Valid)) return days == 0.0;
    return days >= kFirstClockDay && days < kLastClockDay && wholeSeconds(days);
}

// Names hold no control bytes below a tab (the writer writes them as spaces);
// the fixed fields that bytes out of step would take for text do (statuses,
// bands, small counts).
bool textSound(std::string_view text) {
    // Without the cast, a signed char would make bytes from 0x80 up negative, and names with
    // accented letters would be refused.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x09) return false;
    return true;
}

// Sixteen bytes side by side (a GCC and Clang vector).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// The control bytes of a text of up to 16 bytes, with 16 bytes readable from
// its start: nonzero lanes where a byte of the text is below TAB.
Bytes16 controlBytes16(const char* text, uint64_t n) {
    static constexpr auto kMasks = [] {
        std::array<std::array<uint8_t, 16>, 17> masks{};
        for (size_t length = 0; length <= 16; ++length)
            for (size_t i = 0; i < length; ++i) masks[length][i] = 0xFF;
        return masks;
    }();
    Bytes16 bytes, mask;
    std::memcpy(&bytes, text, sizeof bytes);
    std::memcpy(&mask, kMasks[n].data(), sizeof mask);
    return reinterpret_cast<Bytes16>(bytes < 9) & mask;
}

bool anyLane(Bytes16 lanes) {
    uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    return (half[0] | half[1]) != 0;
}

// The most segments a call between two valid local times is cut into: a run
// per half hour with room for the clock changes of a day.
uint64_t mostSegments(double start, double finish) {
    return 16 + static_cast<uint64_t>((std::fabs(finish - start) * 86400.0 + 86400.0) / 900.0);
}

// An amount as pricing leaves it: a number, and zero or a normal float. A
// subnormal one is what zero bytes over the end of a float leave.
bool amountSound(float amount) {
    // By its bits: an exponent of all ones is no number, one of zeros with
    // any mantissa bit a subnormal.
    const auto bits = std::bit_cast<uint32_t>(amount);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return exponent != 0xFF && (exponent != 0 || (bits & 0x7FFFFF) == 0);
}

// Why a segment is not one a writer leaves (a valid length of whole seconds,
// none or at least one; a sound cost; a known band); null when it is.
const char* segmentProblem(const char* b) {
    const uint32_t status = u32At(b);
    const double days = std::bit_cast<double>(u64At(b + 4));
    if (status != static_cast<uint32_t>(DateTimeStatus::Valid) || !daysPlausible(days) ||
        days < 0 || !wholeSeconds(days) || (days != 0.0 && days * 86400.0 < 0.5))
        return "has no length";
    if (!amountSound(std::bit_cast<float>(u32At(b + 12)))) return "has a cost that is no amount";
    if (static_cast<uint8_t>(b[16]) > 3) return "has an unknown rate band";
    return nullptr;
}

// No segmentProblem: the same checks, with no reason kept.
bool segmentSound(const char* b) {
    const double days = std::bit_cast<double>(u64At(b + 4));
    return u32At(b) == static_cast<uint32_t>(DateTimeStatus::Valid) && days >= 0 &&
           days <= kMaxDays && wholeSeconds(days) && (days == 0.0 || days * 86400.0 >= 0.5) &&
           amountSound(std::bit_cast<float>(u32At(b + 12))) && static_cast<uint8_t>(b[16]) <= 3;
}

constexpr const char* kNames[] = {"phone line", "entry name", "phone number", "call type"};

CallSegment segmentAt(const char* b) {
    CallSegment segment;
    segment.duration.status = DateTimeStatus::Valid;
    segment.duration.days = std::bit_cast<double>(u64At(b + 4));
    segment.cost = std::bit_cast<float>(u32At(b + 12));
    segment.band = static_cast<uint8_t>(b[16]);
    return segment;
}

// The fields after the names and segments, and what a reader makes of them.
void finishRecord(CallRecord& record, uint32_t startStatus, double start, uint32_t endStatus,
                  double finish, float cost) {
    record.startTime = {start, static_cast<DateTimeStatus>(startStatus)};
    record.endTime = {finish, static_cast<DateTimeStatus>(endStatus)};
    record.cost = cost;
    record.duration = CallDuration(record.startTime, record.endTime, record.segments);
    if (record.callType.empty()) record.callType = kCallTypeNotAvailable;
}

enum class Quick { Whole, NotWhole, RunsPast };

// The four names hold no control byte; 16 bytes are readable from each.
bool namesSound(const char* const text[4], const uint64_t length[4]) {
    if ((length[0] | length[1] | length[2] | length[3]) > 16) {
        for (int i = 0; i < 4; ++i)
            if (!textSound(std::string_view(text[i], length[i]))) return false;
        return true;
    }
    return !anyLane(controlBytes16(text[0], length[0]) | controlBytes16(text[1], length[1]) |
                    controlBytes16(text[2], length[2]) | controlBytes16(text[3], length[3]));
}

// The common case, with no read and no reason kept: a whole record in the n
// bytes at b, by the rules the full parse applies (its length in `length`,
// decoded into *record when given). NotWhole and RunsPast (it needs bytes
// after the n) leave the verdict and its reason to the full parse.
[[gnu::always_inline]] inline Quick quickRecord(const char* b, uint64_t n, CallRecord* record,
                                                uint64_t& length) {
    const char* text[4];
    uint64_t textLength[4];
    uint64_t p = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= n) return Quick::RunsPast;
        uint64_t m = static_cast<uint8_t>(b[p++]);
        if (m == 0xFF) {
            if (n - p < 2) return Quick::RunsPast;
            m = static_cast<uint8_t>(b[p]) | (uint64_t{static_cast<uint8_t>(b[p + 1])} << 8);
            p += 2;
            if (m == 0xFFFF) {
                if (n - p < 4) return Quick::RunsPast;
                m = u32At(b + p);
                p += 4;
            }
        }
        if (m > n - p) return Quick::RunsPast;
        text[i] = b + p;
        textLength[i] = m;
        p += m;
    }
    if (n - p < 32) return Quick::RunsPast;
    const char* f = b + p;
    const uint32_t startStatus = u32At(f);
    const double start = std::bit_cast<double>(u64At(f + 4));
    const uint32_t endStatus = u32At(f + 12);
    const double finish = std::bit_cast<double>(u64At(f + 16));
    const float cost = std::bit_cast<float>(u32At(f + 24));
    const uint32_t count = u32At(f + 28);
    constexpr auto kValid = static_cast<uint32_t>(DateTimeStatus::Valid);
    // A sound time is a plausible one.
    if (!statusKnown(startStatus) || !timeSound(startStatus, start) ||
        (textLength[1] == 0 && startStatus != kValid) || !statusKnown(endStatus) ||
        !timeSound(endStatus, finish) || !amountSound(cost) || !namesSound(text, textLength))
        return Quick::NotWhole;
    // mostSegments is 16 at the least.
    if (count > 16 && startStatus == kValid && endStatus == kValid &&
        count > mostSegments(start, finish))
        return Quick::NotWhole;
    p += 32;
    if (count > (n - p) / kSegmentBytes) return Quick::RunsPast;
    for (uint32_t i = 0; i < count; ++i)
        if (!segmentSound(b + p + i * kSegmentBytes)) return Quick::NotWhole;
    length = p + uint64_t{count} * kSegmentBytes;
    if (!record) return Quick::Whole;

    record->segments.clear();
    record->segments.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        record->segments.push_back(segmentAt(b + p + i * kSegmentBytes));
    std::string* const fields[] = {&record->phoneLine, &record->entryName, &record->phoneNumber,
                                   &record->callType};
    for (int i = 0; i < 4; ++i) fields[i]->assign(text[i], textLength[i]);
    finishRecord(*record, startStatus, start, endStatus, finish, cost);
    return Quick::Whole;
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

    // The bytes held from offset on (none when offset is not held); `n` how many.
    const char* held(uint64_t offset, uint64_t& n) const {
        n = offset >= start_ && offset - start_ < length_ ? length_ - (offset - start_) : 0;
        return n ? data_ + (offset - start_) : nullptr;
    }
    // Holds the bytes from offset on (a chunk of them), when it does not start there.
    void moveTo(uint64_t offset) {
        if (read_ && offset != start_ && offset < size_) fill(offset, 1);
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

LogWalker::Parse LogWalker::parse(uint64_t offset, CallRecord* record, uint64_t& end,
                                  std::string* problem, uint64_t limit) {
    Window& in = *window_;
    uint64_t held = 0;
    if (const char* bytes = offset < limit ? in.held(offset, held) : nullptr) {
        const uint64_t n = std::min(held, limit - offset);
        uint64_t length = 0;
        const Quick quick = quickRecord(bytes, n, record, length);
        if (quick == Quick::Whole) {
            end = offset + length;
            return Parse::Ok;
        }
        // A record that runs past the bytes held is read from its start on,
        // not piece by piece.
        if (quick == Quick::RunsPast && n < limit - offset) in.moveTo(offset);
    }
    uint64_t p = offset;
    // The problem text is made only when asked for (not while looking for
    // where records start again).
    const auto fail = [&](Parse outcome, const auto& why) {
        if (in.failed()) return Parse::Failed;
        if (problem) *problem = why();
        return outcome;
    };

    // Texts whose bytes hold no control byte, looked at a chunk at a time.
    const auto sound = [&](uint64_t at, uint64_t length, bool& ok) {
        ok = true;
        while (length > 0 && ok) {
            const uint64_t n = std::min<uint64_t>(length, kChunkBytes);
            const char* text = in.at(at, n);
            if (!text) return false;
            ok = textSound(std::string_view(text, n));
            at += n;
            length -= n;
        }
        return true;
    };
    uint64_t textAt[4] = {}, textLength[4] = {};
    int texts = 0;
    // The names read so far sound: -1 when not (`which` the first that is not),
    // 0 when the file cannot be read, 1 when they are.
    int which = 0;
    const auto namesSound = [&]() {
        for (int i = 0; i < texts; ++i) {
            bool ok = true;
            if (!sound(textAt[i], textLength[i], ok)) return 0;
            if (!ok) return which = i, -1;
        }
        return 1;
    };
    const auto badName = [&]() {
        return fail(Parse::Bad,
                    [&] { return std::string(kNames[which]) + " holds control bytes"; });
    };
    // A record cut short at the limit: Short when what is there is sound.
    // Only a walk that says what is wrong tells Short from Bad (a name cut
    // short may run to the end of the file).
    const auto cutShort = [&](const auto& why) {
        if (!problem) return in.failed() ? Parse::Failed : Parse::Short;
        const int names = namesSound();
        if (names == 0) return Parse::Failed;
        if (names < 0) return badName();
        return fail(Parse::Short, why);
    };

    for (int i = 0; i < 4; ++i) {
        const auto pastEnd = [i] {
            return std::string(kNames[i]) + " runs past the end of the file";
        };
        const char* b = p < limit ? in.at(p, 1) : nullptr;
        if (!b) return cutShort(pastEnd);
        uint64_t n = static_cast<uint8_t>(*b);
        ++p;
        if (n == 0xFF) {
            if (limit - p < 2 || !(b = in.at(p, 2))) return cutShort(pastEnd);
            n = static_cast<uint8_t>(b[0]) | (uint64_t{static_cast<uint8_t>(b[1])} << 8);
            p += 2;
            if (n == 0xFFFF) {
                if (limit - p < 4 || !(b = in.at(p, 4))) return cutShort(pastEnd);
                n = u32At(b);
                p += 4;
            }
        }
        textAt[i] = p;
        if (n > limit - p) {
            textLength[i] = limit - p; // the part that is there
            texts = i + 1;
            return cutShort(pastEnd);
        }
        textLength[i] = n;
        texts = i + 1;
        p += n;
    }

    // The times, the cost and the segment count: those of them that are there.
    const uint64_t have = std::min<uint64_t>(32, limit - p);
    const char* b = have ? in.at(p, have) : nullptr;
    if (have && !b) return fail(Parse::Bad, [] { return std::string(); });
    uint32_t startStatus = 0, endStatus = 0, count = 0;
    double start = 0, finish = 0;
    if (have >= 4 && !statusKnown(startStatus = u32At(b)))
        return fail(Parse::Bad, [] { return std::string("start time is not a date"); });
    if (have >= 12) {
        start = std::bit_cast<double>(u64At(b + 4));
        if (!daysPlausible(start))
            return fail(Parse::Bad, [] { return std::string("start time is not a date"); });
        if (!timeSound(startStatus, start))
            return fail(Parse::Bad,
                        [] { return std::string("start time is not as a writer leaves it"); });
        if (textLength[1] == 0 && startStatus != static_cast<uint32_t>(DateTimeStatus::Valid))
            return fail(Parse::Bad, [] { return std::string("no entry name and no start time"); });
    }
    if (have >= 16 && !statusKnown(endStatus = u32At(b + 12)))
        return fail(Parse::Bad, [] { return std::string("end time is not a date"); });
    if (have >= 24) {
        finish = std::bit_cast<double>(u64At(b + 16));
        if (!daysPlausible(finish))
            return fail(Parse::Bad, [] { return std::string("end time is not a date"); });
        if (!timeSound(endStatus, finish))
            return fail(Parse::Bad,
                        [] { return std::string("end time is not as a writer leaves it"); });
    }
    const float cost = have >= 28 ? std::bit_cast<float>(u32At(b + 24)) : 0.0f;
    if (!amountSound(cost))
        return fail(Parse::Bad, [] { return std::string("cost is no amount"); });
    if (have >= 32) {
        count = u32At(b + 28);
        const bool timed = startStatus == static_cast<uint32_t>(DateTimeStatus::Valid) &&
                           endStatus == static_cast<uint32_t>(DateTimeStatus::Valid);
        if (timed && count > mostSegments(start, finish))
            return fail(Parse::Bad, [count] {
                return std::to_string(count) + " segments are more than a call of its length has";
            });
    }
    if (have < 32)
        return cutShort([] {
            return std::string("times, cost or segment count run past the end of the file");
        });
    p += 32;
    {
        const int names = namesSound();
        if (names == 0) return Parse::Failed;
        if (names < 0) return badName();
    }

    // The segments: those that are there must be sound even when the rest is cut off.
    const uint64_t room = (limit - p) / kSegmentBytes;
    const uint64_t there = std::min<uint64_t>(count, room);
    if (record) {
        record->segments.clear();
        record->segments.reserve(there);
    }
    for (uint32_t i = 0; i < there; ++i, p += kSegmentBytes) {
        if (!(b = in.at(p, kSegmentBytes)))
            return fail(Parse::Bad, [] { return std::string("segments cannot be read"); });
        if (const char* why = segmentProblem(b))
            return fail(Parse::Bad, [i, why, band = static_cast<uint8_t>(b[16])] {
                std::string text = "segment " + std::to_string(i + 1) + " " + why;
                if (band > 3) {
                    text += ' ';
                    text += std::to_string(band);
                }
                return text;
            });
        if (record) record->segments.push_back(segmentAt(b));
    }
    if (there < count)
        return fail(Parse::Short, [count] {
            return std::to_string(count) + " segments run past the end of the file";
        });
    end = p;
    if (!record) return Parse::Ok;

    std::string* const fields[] = {&record->phoneLine, &record->entryName, &record->phoneNumber,
                                   &record->callType};
    for (int i = 0; i < 4; ++i) {
        if (textLength[i] == 0) {
            fields[i]->clear();
            continue;
        }
        if (!(b = in.at(textAt[i], textLength[i]))) return Parse::Failed;
        fields[i]->assign(b, textLength[i]);
    }
    finishRecord(*record, startStatus, start, endStatus, finish, cost);
    return Parse::Ok;
}

LogWalker::Parse LogWalker::zeroTail(uint64_t& at) {
    if (!zeroTailKnown_) {
        Window& in = *window_;
        uint64_t p = in.size();
        bool zero = true;
        while (p > 0 && zero) {
            const uint64_t n = std::min<uint64_t>(p, kChunkBytes);
            const char* b = in.at(p - n, n);
            if (!b) return Parse::Failed;
            uint64_t i = n;
            while (i > 0 && b[i - 1] == 0) --i;
            zero = i == 0;
            p = p - n + i;
        }
        zeroTail_ = p;
        zeroTailKnown_ = true;
    }
    at = zeroTail_;
    return Parse::Ok;
}

LogWalker::Parse LogWalker::findResync(uint64_t from, uint64_t& resync) {
    const uint64_t size = window_->size();
    for (uint64_t candidate = from + 1; candidate + kMinRecordBytes <= size; ++candidate) {
        uint64_t end = 0;
        const Parse parsed = parse(candidate, nullptr, end, nullptr, size);
        if (parsed == Parse::Failed) return parsed;
        if (parsed != Parse::Ok) continue;
        // Damaged bytes just before a record can read as the start of a longer
        // one that ends where it ends (a name that takes in the damage and the
        // record's own length prefix): the latest start that ends there is the
        // record.
        resync = candidate;
        for (uint64_t later = end - kMinRecordBytes; later > candidate; --later) {
            uint64_t laterEnd = 0;
            const Parse inner = parse(later, nullptr, laterEnd, nullptr, size);
            if (inner == Parse::Failed) return inner;
            if (inner == Parse::Ok && laterEnd == end) {
                resync = later;
                break;
            }
        }
        return Parse::Ok;
    }
    resync = size;
    return Parse::Ok;
}

size_t LogWalker::skipWholeRecords() {
    uint64_t held = 0;
    const char* bytes = pos_ < window_->size() ? window_->held(pos_, held) : nullptr;
    size_t skipped = 0;
    uint64_t at = 0, length = 0;
    while (at < held && quickRecord(bytes + at, held - at, nullptr, length) == Quick::Whole) {
        recordOffset_ = pos_ + at;
        recordLength_ = length;
        at += length;
        ++skipped;
    }
    pos_ += at;
    return skipped;
}

LogWalker::Step LogWalker::next(CallRecord* record) {
    const uint64_t size = window_->size();
    if (pos_ >= size) return Step::End;
    uint64_t end = 0;
    std::string problem;
    Parse parsed = parse(pos_, record, end, &problem, size);
    if (parsed == Parse::Ok) {
        recordOffset_ = pos_;
        recordLength_ = end - pos_;
        pos_ = end;
        return Step::Record;
    }
    const bool cut = parsed == Parse::Short;
    uint64_t resync = 0;
    if (parsed != Parse::Failed) parsed = findResync(pos_, resync);
    uint64_t zeros = size;
    if (parsed != Parse::Failed && resync == size) parsed = zeroTail(zeros);
    if (parsed != Parse::Failed && resync == size && zeros < size) {
        // A torn tail whose last bytes are zero bytes that no record holds.
        if (zeros <= pos_) {
            problem = "zero bytes to the end of the file";
        } else if (!cut) {
            std::string before;
            parsed = parse(pos_, nullptr, end, &before, zeros);
            if (parsed == Parse::Short) problem = before + ", then zero bytes";
        }
    }
    if (parsed == Parse::Failed) {
        error_ = window_->error();
        return Step::Failed;
    }
    damage_.offset = pos_;
    damage_.length = resync - pos_;
    damage_.torn = resync == size;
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
    CallRecord record;
    for (;;) {
        if (!each) summary.records += walker.skipWholeRecords();
        switch (walker.next(each ? &record : nullptr)) {
        case LogWalker::Step::Record:
            ++summary.records;
            if (each) each(record, walker);
            continue;
        case LogWalker::Step::Damage: summary.damage.push_back(walker.damage()); continue;
        case LogWalker::Step::Failed:
            summary.failed = true;
            summary.error = walker.error();
            return summary;
        case LogWalker::Step::End: return summary;
        }
    }
}

} // namespace tollwick
