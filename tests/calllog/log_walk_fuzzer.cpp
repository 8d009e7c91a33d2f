// Any bytes: the walk neither crashes, hangs nor over-allocates, and the
// records it accepts encode back into a log that walks the same.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "calllog/record_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tollwick;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CallRecord> records;
    const LogWalk walk = WalkLog(bytes, &records);
    if (walk.wholeBytes > size || walk.records != records.size()) std::abort();
    if (walk.whole != (walk.wholeBytes == size)) std::abort();
    if (WalkLog(bytes, nullptr).wholeBytes != walk.wholeBytes) std::abort();

    std::vector<CallRecord> again;
    const LogWalk rewalk = WalkLog(EncodeRecords(records), &again);
    if (!rewalk.whole || again.size() != records.size()) std::abort();
    return 0;
}
