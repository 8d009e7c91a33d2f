/*
 * Holds finished calls in a deque and passes them, oldest first, to the supplied log function.
 * Pushing stamps a call and gives the whole queue to `keep`; draining removes a call only once it
 * is logged and stops at the first failure, so order is preserved.
 */
#include "calllog/finished_call_queue.h"

#include <utility>

namespace tollwick {

FinishedCallQueue::FinishedCallQueue(StampFunction stamp, LogFunction log, Keeping keeping)
    : stamp_(std::move(stamp)), log_(std::move(log)), keeping_(std::move(keeping)) {}

size_t FinishedCallQueue::restoreKept() {
    if (!keeping_.restore) return 0;
    std::vector<FinishedCall> kept = keeping_.restore();
    // Walking backwards while pushing to the front keeps the order: kept A, B ahead of a queued C
    // gives A, B, C.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        it->stamped = true;
        calls_.push_front(std::move(*it));
    }
    return kept.size();
}

void FinishedCallQueue::push(ActiveConnection copy) {
    FinishedCall call;
    call.connection = std::move(copy);
    // The call ended now: a drain held off by an open dialog must not stretch it.
    if (stamp_) {
        stamp_(call);
        call.stamped = true;
    }
    calls_.push_back(std::move(call));
    changed_ = true;
    keepChanged();
}

void FinishedCallQueue::pushStamped(FinishedCall call) {
    call.stamped = true;
    calls_.push_back(std::move(call));
    changed_ = true;
    keepChanged();
}

void FinishedCallQueue::keepChanged() {
    // Without a `keep` function the flag simply stays set.
    if (changed_ && keeping_.keep) {
        changed_ = false;
        keeping_.keep(calls_);
    }
}

FinishedCallQueue::DrainResult FinishedCallQueue::drain() {
    DrainResult result;
    // A drain started from inside `log_` or `stamp_` would otherwise log the same head twice.
    if (draining_) {
        result.waiting = calls_.size();
        return result;
    }
    draining_ = true;
    while (!calls_.empty()) {
        // A push during `log_` leaves this reference valid, as deque insertion at either end does.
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
        changed_ = true;
        ++result.logged;
    }
    if (keeping_.takeNotice) result.notice = keeping_.takeNotice();
    keepChanged();
    draining_ = false;
    result.waiting = calls_.size();
    return result;
}

} // namespace tollwick
