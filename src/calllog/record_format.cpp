/*
 * Turns call records into the bytes of the log, and walks such bytes back into records. Encoding
 * appends field by field to a caller's string, so records can be gathered into one buffer with
 * nothing between them. Reading is left to LogWalker; WalkLog only collects its records and sums
 * up the damage.
 */
#include "calllog/record_format.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

namespace tollwick {
namespace {

void putU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

// Low byte first, by shifts and not by copying memory, so the host's byte order does not matter:
// 0x1234 gives 34 12.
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

// The first length byte says which form follows. 254 bytes of text get the prefix FE, 255 get FF
// FF 00, and 65534 get FF FF FF FE FF 00 00, since FFFF in the two-byte field marks the long form.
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
    // A byte below TAB is written as a space: no writer leaves control bytes
    // in a name, so that the reader can tell names from the bytes of other
    // fields (log_reader.h).
    const size_t at = out.size();
    // Only bytes from here on may be changed: those before are lengths and earlier fields, where
    // low values are data. Replacing one byte by one keeps the length prefix right.
    out.append(text);
    for (size_t i = at; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) < 0x09) out[i] = ' ';
}

void putStatusAndDouble(std::string& out, DateTimeStatus status, double value) {
    putU32(out, static_cast<uint32_t>(static_cast<int32_t>(status)));
    putU64(out, std::bit_cast<uint64_t>(value));
}

} // namespace

// The order of the calls is the file format. An empty record takes 4 + 2 * 12 + 4 + 4 = 36 bytes
// and a segment 12 + 4 + 1 = 17, which kMinRecordBytes and kSegmentBytes must match.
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
    LogWalker walker(bytes);
    const LogSummary summary = records ? WalkToEnd(walker,
                                                   [records](CallRecord& record, LogWalker&) {
                                                       records->push_back(std::move(record));
                                                   })
                                       : WalkToEnd(walker);
    walk.records = summary.records;
    walk.whole = summary.damage.empty();
    // Records after the damage are counted too, so the first wholeBytes bytes may hold fewer than
    // walk.records.
    walk.wholeBytes = walk.whole ? bytes.size() : summary.damage.front().offset;
    if (!walk.whole) walk.problem = summary.damage.front().problem;
    walk.damage = summary.damage;
    return walk;
}

} // namespace tollwick
