#pragma once
// Finished calls that could not be written to the call log (a full disk) are
// kept in a small pending file until a later drain or start logs them. The
// file goes to the first of these places that takes it: beside the log
// ("Tollwick.log.pending"), the user's runtime folder ($XDG_RUNTIME_DIR,
// usually a file system in memory), then the store's folder; the runtime and
// store copies are named after the log they belong to. A pending file holds
// the calls in the log's record layout, the phone line's key in the call-type
// field. The file is rewritten whenever the calls waiting change, so a call
// not yet logged is on disk until it is.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "calllog/finished_call.h"

namespace tollwick {

inline constexpr const char* kPendingSuffix = ".pending";
// A pending file past this size is not ours to read or replace.
inline constexpr std::size_t kMaxPendingBytes = 16u << 20;

// The places tried, in order: the runtime folder only when it is the user's
// private one (else the private fallback the instance lock uses).
std::vector<std::string> PendingCallPaths(const std::string& logPath);

// Writes the calls to the first place that takes them and removes the copies
// elsewhere; with no calls, removes every copy. Only regular files of the
// user's are read, replaced or removed: what else stands at a place is left
// alone and said in *problems (when given). The path written (empty when none
// took them, or when there were no calls).
std::string KeepPendingCalls(const std::string& logPath, const std::deque<FinishedCall>& calls,
                             std::vector<std::string>* problems = nullptr);

// The calls kept for the log, from every place, oldest first, stamped as they
// ended (a call found in two places is taken once).
std::vector<FinishedCall> ReadPendingCalls(const std::string& logPath,
                                           std::vector<std::string>* problems = nullptr);

// The kept calls less those already among the log's last records (as many as
// there are kept calls; same entry, number, start and end): a run stopped
// between a call's append and the pending file's rewrite logged them. All of
// them when the log cannot be read.
std::vector<FinishedCall> DropLoggedCalls(const std::string& logPath,
                                          std::vector<FinishedCall> calls);

} // namespace tollwick
