#pragma once
// Logging one finished call: price it on the phone line current when it
// ended, append its record to the call log, and only then add it to the limit
// total of its call type, so a call that could not be written counts nowhere
// and can be retried as it was.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/finished_call.h"
#include "calllog/finished_call_queue.h"
#include "calllog/log_file.h"
#include "store/config_store.h"

namespace tollwick {

// Told once when finished calls can be neither logged nor kept anywhere on disk.
inline constexpr std::string_view kCallKeptNowhereText =
    "A finished call could not be written to the call log, nor kept anywhere else on disk: "
    "there is no room.  Tollwick holds it in memory and will log it when there is room; "
    "it is lost if Tollwick ends first.";

// Fixes the call's end time (Clock::current()) and the current phone line.
void StampFinishedCall(ConfigStore& store, FinishedCall& call);

// Prices and appends the record of a stamped call and, once it is written,
// stores the limit total. Writes the "WriteArchiveEntry" trace line to standard
// error. False when the record could not be written; nothing is changed then.
// Damage moved out of the log on the way is added to *moved when given.
bool WriteArchiveEntry(ConfigStore& store, CallLogAppender& log, const FinishedCall& call,
                       std::vector<LogDamage>* moved = nullptr);
bool WriteArchiveEntry(ConfigStore& store, const std::string& logPath, const FinishedCall& call);

// A queue that stamps and logs its calls to the log at logPath with one
// appender. Calls it cannot write are kept in a pending file (pending_calls.h)
// and restoreKept() queues those an earlier run kept; a drain that moved
// damage out of the log gives LogDamageNotice as its notice.
FinishedCallQueue MakeArchiveQueue(ConfigStore& store, std::string logPath);
// The same, appending through the given appender (shared with whoever walks
// the log at start-up and can tell it where the log ends).
FinishedCallQueue MakeArchiveQueue(ConfigStore& store, std::shared_ptr<CallLogAppender> log);

} // namespace tollwick
