#include "calllog/finished_call_queue.h"

#include <utility>

namespace tollwick {

FinishedCallQueue::FinishedCallQueue(StampFunction stamp, LogFunction log)
    : stamp_(std::move(stamp)), log_(std::move(log)) {}

void FinishedCallQueue::push(ActiveConnection copy) {
    FinishedCall call;
    call.connection = std::move(copy);
    // The call ended now: a drain held off by an open dialog must not stretch it.
    if (stamp_) {
        stamp_(call);
        call.stamped = true;
    }
    calls_.push_back(std::move(call));
}

FinishedCallQueue::DrainResult FinishedCallQueue::drain() {
    DrainResult result;
    if (draining_) {
        result.waiting = calls_.size();
        return result;
    }
    draining_ = true;
    while (!calls_.empty()) {
        FinishedCall& head = calls_.front();
        if (!head.stamped) {
            stamp_(head);
            head.stamped = true;
        }
        if (!log_(head)) {
            if (!failureReported_) {
                failureReported_ = true;
                result.message = std::string(kCallNotLoggedText);
            }
            break;
        }
        calls_.pop_front();
        ++result.logged;
    }
    draining_ = false;
    result.waiting = calls_.size();
    return result;
}

} // namespace tollwick
