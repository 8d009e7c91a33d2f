// Any bytes: the walk neither crashes, hangs nor over-allocates; every byte is
// either in a whole record or in a damaged stretch, in file order; a walk
// through reads, as from a file, gives the same as one in memory; and the records it
// accepts encode back into a log that walks the same.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calllog/log_reader.h"
#include "calllog/record_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tollwick;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
    for (;;) {
        const LogWalker::Step step = chunked.next();
        if (step == LogWalker::Step::End) break;
        if (step == LogWalker::Step::Failed) std::abort();
        if (step == LogWalker::Step::Record) {
            if (chunked.recordOffset() != covered) std::abort();
            covered += chunked.recordLength();
            ++seen;
        } else {
            const LogDamage& d = chunked.damage();
            if (d.offset != covered || d.length == 0 || d.torn != (d.end() == size)) std::abort();
            if (damaged >= walk.damage.size() || walk.damage[damaged].offset != d.offset ||
                walk.damage[damaged].length != d.length)
                std::abort();
            covered = d.end();
            ++damaged;
        }
    }
    if (covered != size || seen != records.size() || damaged != walk.damage.size()) std::abort();

    std::vector<CallRecord> again;
    const LogWalk rewalk = WalkLog(EncodeRecords(records), &again);
    if (!rewalk.whole || again.size() != records.size()) std::abort();
    return 0;
}
