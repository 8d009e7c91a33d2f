#include "platform/short_file.h"

namespace tollwick {
namespace {

// Changes closer than this to a stamp may share its time stamp on a file
// system with coarse times.
constexpr int64_t kCoarseTimeNs = 1'000'000'000;

} // namespace

bool UnchangedSince(const PathStamp& earlier, const PathStamp& now) {
    return earlier.valid && now.valid && earlier.device == now.device &&
           earlier.inode == now.inode && earlier.size == now.size &&
           earlier.changedNs == now.changedNs &&
           earlier.takenNs - earlier.changedNs >= kCoarseTimeNs;
}

} // namespace tollwick
