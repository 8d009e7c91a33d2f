// Any bytes: the walk neither crashes, hangs nor over-allocates; every byte is
// either in a whole record or in a damaged stretch, in file order, so that the
// whole records it gives plus the bytes it sets aside cover the file and
// rebuild it; a walk through reads, as from a file, gives the same as one in
// memory; the whole records alone (the log as a repair leaves it) walk whole
// to the same records; and the records it accepts encode back into a log that
// walks the same. Each input is walked as it is and put into a log of whole
// records (inserted or written over them at a place it chooses), so that every
// run meets damage beside whole records.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/log_fixtures.h"
#include "calllog/log_reader.h"
#include "calllog/record_format.h"

namespace {

using namespace tollwick;

void checkWalk(std::string_view bytes) {
    const size_t size = bytes.size();
    std::vector<CallRecord> records;
    const LogWalk walk = WalkLog(bytes, &records);
    if (walk.wholeBytes > size || walk.records != records.size()) std::abort();
    if (walk.whole != (walk.wholeBytes == size)) std::abort();
    if (WalkLog(bytes, nullptr).wholeBytes != walk.wholeBytes) std::abort();

    // Records and damage tile the bytes; a walk through reads agrees.
    LogWalker chunked(
        [bytes](uint64_t offset, char* buffer, size_t count, std::string&) -> long long {
            if (offset >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(count, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, n);
            return static_cast<long long>(n);
        },
        size);
    uint64_t covered = 0;
    size_t seen = 0, damaged = 0;
    std::string rebuilt, kept;
    std::vector<uint64_t> keptLengths;
    bool lastWasDamage = false;
    for (;;) {
        const LogWalker::Step step = chunked.next();
        if (step == LogWalker::Step::End) break;
        if (step == LogWalker::Step::Failed) std::abort();
        if (step == LogWalker::Step::Record) {
            if (chunked.recordOffset() != covered) std::abort();
            const std::string_view record = chunked.recordBytes();
            if (record.size() != chunked.recordLength() || record.size() < kMinRecordBytes)
                std::abort();
            // A whole record is whole wherever it stands.
            const LogWalk alone = WalkLog(record, nullptr);
            if (!alone.whole || alone.records != 1) std::abort();
            rebuilt += record;
            kept += record;
            keptLengths.push_back(record.size());
            covered += chunked.recordLength();
            ++seen;
            lastWasDamage = false;
        } else {
            const LogDamage& d = chunked.damage();
            if (d.offset != covered || d.length == 0 || d.torn != (d.end() == size)) std::abort();
            if (lastWasDamage || d.problem.empty()) std::abort(); // one stretch at a time
            if (damaged >= walk.damage.size() || walk.damage[damaged].offset != d.offset ||
                walk.damage[damaged].length != d.length)
                std::abort();
            rebuilt += bytes.substr(d.offset, d.length);
            covered = d.end();
            ++damaged;
            lastWasDamage = true;
        }
    }
    if (covered != size || seen != records.size() || damaged != walk.damage.size()) std::abort();
    if (rebuilt != bytes) std::abort();

    // The log as a repair leaves it: the same records, whole.
    LogWalker repaired(kept);
    for (const uint64_t length : keptLengths)
        if (repaired.next() != LogWalker::Step::Record || repaired.recordLength() != length)
            std::abort();
    if (repaired.next() != LogWalker::Step::End) std::abort();

    for (const CallRecord& r : records)
        for (const std::string* text : {&r.phoneLine, &r.entryName, &r.phoneNumber, &r.callType})
            for (const char c : *text)
                if (static_cast<unsigned char>(c) < 0x09) std::abort();

    std::vector<CallRecord> again;
    const LogWalk rewalk = WalkLog(EncodeRecords(records), &again);
    if (!rewalk.whole || again.size() != records.size()) std::abort();
}

// Eight calls of every shape: registered with segments, unregistered with a
// null start, names with TAB and line breaks, an empty phone line.
const std::string& wholeLog() {
    static const std::string log = [] {
        std::string out;
        for (int n = 1; n <= 8; ++n) {
            CallRecord r = test::MakeRecord(n, n % 4);
            if (n % 4 == 0) {
                r.callType.clear();
                r.cost = 0.0f;
                r.startTime = DateTime::null();
            }
            if (n == 3) r.entryName = "Tab\there\r\n";
            if (n == 6) r.phoneLine.clear();
            EncodeRecord(r, out);
        }
        return out;
    }();
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkWalk(bytes);
    if (size < 2) return 0;
    // The first two bytes choose the place and whether the rest is inserted
    // there or written over the log's bytes.
    std::string log = wholeLog();
    const size_t at = (static_cast<size_t>(data[0]) << 8 | data[1]) % (log.size() + 1);
    const std::string_view rest = bytes.substr(2);
    if (data[1] & 1)
        log.insert(at, rest);
    else
        log.replace(at, std::min(rest.size(), log.size() - at), rest);
    checkWalk(log);
    return 0;
}
