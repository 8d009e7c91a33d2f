#pragma once
// First-in first-out queue of finished calls waiting to be logged. The
// application pushes owned connection copies and drains the queue once the
// poll that saw the call end has returned. A call that cannot be logged stays
// at the head and is retried on later drains, so calls are logged in order and
// each exactly once. The calls waiting are handed to keep as soon as a call is
// pushed, so that one not yet logged outlives a crash.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/finished_call.h"

namespace tollwick {

// Told to the user the first time in a run that a call could not be logged.
inline constexpr std::string_view kCallNotLoggedText =
    "A finished call could not be written to the call log.  Tollwick keeps it "
    "and will try again.";

class FinishedCallQueue {
public:
    // Fixes the end time and phone line of a call as it is pushed.
    using StampFunction = std::function<void(FinishedCall&)>;
    // Logs one stamped call; false when it could not be written.
    using LogFunction = std::function<bool(FinishedCall&)>;

    // What the queue may also do around its drains.
    struct Keeping {
        // A text to tell the user after a drain (empty when nothing to tell).
        std::function<std::string()> takeNotice;
        // The calls still waiting, after a push or a drain that changed them.
        std::function<void(const std::deque<FinishedCall>&)> keep;
        // Stamped calls an earlier run could not log.
        std::function<std::vector<FinishedCall>()> restore;
    };

    FinishedCallQueue(StampFunction stamp, LogFunction log, Keeping keeping = {});

    // Queues the calls an earlier run kept, ahead of any others; their count.
    size_t restoreKept();

    // Queues an ended call, stamped with its end time and phone line, and
    // hands the calls waiting to keep.
    void push(ActiveConnection copy);
    // Queues a call whose end and phone line are already fixed (a call an
    // earlier run kept while it was up), and hands the calls waiting to keep.
    void pushStamped(FinishedCall call);

    struct DrainResult {
        size_t logged = 0;   // calls logged by this drain
        size_t waiting = 0;  // calls still queued after it
        std::string message; // kCallNotLoggedText the first time a call fails in this run
        std::string notice;  // something else to tell the user (damage moved out of the log)
    };
    // Logs queued calls in order until one fails. A drain started while
    // another is running does nothing.
    DrainResult drain();

    size_t size() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }

private:
    void keepChanged();

    StampFunction stamp_;
    LogFunction log_;
    Keeping keeping_;
    std::deque<FinishedCall> calls_;
    bool changed_ = false; // since calls were last handed to keep
    bool draining_ = false;
    bool failureReported_ = false;
};

} // namespace tollwick
