#include "calllog/record_format.h"

#include "calllog/call_duration.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

namespace tollwick {
namespace {

void putU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

void putU16(std::string& out, uint16_t value) {
    putU8(out, static_cast<uint8_t>(value));
    putU8(out, static_cast<uint8_t>(value >> 8));
}

void putU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) putU8(out, static_cast<uint8_t>(value >> shift));
}

void putU64(std::string& out, uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) putU8(out, static_cast<uint8_t>(value >> shift));
}

void putString(std::string& out, const std::string& text) {
    const size_t n = text.size();
    if (n < 0xFF) {
        putU8(out, static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        putU8(out, 0xFF);
        putU16(out, static_cast<uint16_t>(n));
    } else {
        putU8(out, 0xFF);
        putU16(out, 0xFFFF);
        putU32(out, static_cast<uint32_t>(n));
    }
    out.append(text);
}

void putStatusAndDouble(std::string& out, DateTimeStatus status, double value) {
    putU32(out, static_cast<uint32_t>(static_cast<int32_t>(status)));
    putU64(out, std::bit_cast<uint64_t>(value));
}

// Reads little-endian fields from a byte range and fails, without moving,
// when a field does not fit in what is left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    size_t offset() const { return pos_; }
    size_t left() const { return bytes_.size() - pos_; }

    bool u8(uint8_t& value) {
        if (left() < 1) return false;
        value = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool u16(uint16_t& value) {
        uint64_t v = 0;
        if (!little(2, v)) return false;
        value = static_cast<uint16_t>(v);
        return true;
    }
    bool u32(uint32_t& value) {
        uint64_t v = 0;
        if (!little(4, v)) return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    bool u64(uint64_t& value) { return little(8, value); }

    bool string(std::string* text) {
        uint8_t first = 0;
        if (!u8(first)) return false;
        size_t n = first;
        if (first == 0xFF) {
            uint16_t mid = 0;
            if (!u16(mid)) return false;
            n = mid;
            if (mid == 0xFFFF) {
                uint32_t wide = 0;
                if (!u32(wide)) return false;
                n = wide;
            }
        }
        if (n > left()) return false;
        if (text) text->assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }

    bool statusAndDouble(DateTimeStatus& status, double& value) {
        if (left() < 12) return false;
        uint32_t s = 0;
        uint64_t bits = 0;
        u32(s);
        u64(bits);
        status = static_cast<DateTimeStatus>(static_cast<int32_t>(s));
        value = std::bit_cast<double>(bits);
        return true;
    }

    bool f32(float& value) {
        uint32_t bits = 0;
        if (!u32(bits)) return false;
        value = std::bit_cast<float>(bits);
        return true;
    }

private:
    bool little(size_t count, uint64_t& value) {
        if (left() < count) return false;
        value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t{static_cast<uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += count;
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// Reads one record; `record` may be null to check the layout only.
bool readRecord(Reader& in, CallRecord* record, std::string& problem) {
    std::string* const strings[] = {
        record ? &record->phoneLine : nullptr, record ? &record->entryName : nullptr,
        record ? &record->phoneNumber : nullptr, record ? &record->callType : nullptr};
    static const char* const kNames[] = {"phone line", "entry name", "phone number", "call type"};
    for (int i = 0; i < 4; ++i) {
        if (!in.string(strings[i])) {
            problem = std::string(kNames[i]) + " runs past the end of the file";
            return false;
        }
    }
    DateTime start, end;
    if (!in.statusAndDouble(start.status, start.date) ||
        !in.statusAndDouble(end.status, end.date)) {
        problem = "start or end time runs past the end of the file";
        return false;
    }
    float cost = 0.0f;
    uint32_t count = 0;
    if (!in.f32(cost) || !in.u32(count)) {
        problem = "cost or segment count runs past the end of the file";
        return false;
    }
    // Checked before anything is allocated for them.
    if (count > in.left() / kSegmentBytes) {
        problem = std::to_string(count) + " segments run past the end of the file";
        return false;
    }
    if (record) {
        record->startTime = start;
        record->endTime = end;
        record->cost = cost;
        if (record->callType.empty()) record->callType = kCallTypeNotAvailable;
        record->segments.clear();
        record->segments.reserve(count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        CallSegment segment;
        in.statusAndDouble(segment.duration.status, segment.duration.days);
        in.f32(segment.cost);
        in.u8(segment.band);
        if (record) record->segments.push_back(segment);
    }
    if (record) record->duration = CallDuration(start, end, record->segments);
    return true;
}

} // namespace

void EncodeRecord(const CallRecord& record, std::string& out) {
    putString(out, record.phoneLine);
    putString(out, record.entryName);
    putString(out, record.phoneNumber);
    putString(out, record.callType);
    putStatusAndDouble(out, record.startTime.status, record.startTime.date);
    putStatusAndDouble(out, record.endTime.status, record.endTime.date);
    putU32(out, std::bit_cast<uint32_t>(record.cost));
    putU32(out, static_cast<uint32_t>(record.segments.size()));
    for (const CallSegment& segment : record.segments) {
        putStatusAndDouble(out, segment.duration.status, segment.duration.days);
        putU32(out, std::bit_cast<uint32_t>(segment.cost));
        putU8(out, segment.band);
    }
}

std::string EncodeRecord(const CallRecord& record) {
    std::string out;
    EncodeRecord(record, out);
    return out;
}

std::string EncodeRecords(const std::vector<CallRecord>& records, size_t firstIndex) {
    std::string out;
    for (size_t i = firstIndex; i < records.size(); ++i) EncodeRecord(records[i], out);
    return out;
}

LogWalk WalkLog(std::string_view bytes, std::vector<CallRecord>* records) {
    LogWalk walk;
    Reader in(bytes);
    while (in.left() > 0) {
        CallRecord record;
        if (!readRecord(in, records ? &record : nullptr, walk.problem)) {
            walk.whole = false;
            return walk;
        }
        if (records) records->push_back(std::move(record));
        ++walk.records;
        walk.wholeBytes = in.offset();
    }
    return walk;
}

} // namespace tollwick
