/*
 * Turns a finished call into a priced record in the call log, and builds the queue that does this
 * with retries. Stamping fixes the end time and phone line first; writing then prices the call,
 * appends it and, only after a successful append, adds it to the limit totals. The queue's
 * callbacks share one state object, which carries damage found while writing to the next notice
 * and remembers whether waiting calls are kept on disk.
 */
#include "calllog/archive_entry.h"

#include <memory>
#include <set>
#include <utility>

#include "calllog/log_file.h"
#include "calllog/pending_calls.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "platform/standard_error.h"

namespace tollwick {

// Local time and instant come from a single clock reading, so they describe the same moment. The
// phone line is copied into the call because WriteArchiveEntry takes it from there: a retry made
// after the current line has changed still prices and counts the call on the line stamped here.
void StampFinishedCall(ConfigStore& store, FinishedCall& call) {
    const Moment now = Clock::current().moment();
    call.endTime = now.local;
    call.endInstant = now.instant;
    call.phoneLineKey = GetCurrentPhoneLine(store, false);
    call.phoneLineName = GetCurrentPhoneLine(store, true);
    call.stamped = true;
}

bool WriteArchiveEntry(ConfigStore& store, const std::string& logPath, const FinishedCall& call) {
    CallLogAppender log(logPath);
    return WriteArchiveEntry(store, log, call);
}

bool WriteArchiveEntry(ConfigStore& store, CallLogAppender& log, const FinishedCall& call,
                       std::vector<LogDamage>* moved) {
    const ActiveConnection& connection = call.connection;
    WriteStandardError("WriteArchiveEntry  " + DateTimeText(connection.startTime) + "  " +
                       DateTimeText(call.endTime) + "\n");

    CallRecord record;
    record.phoneLine = call.phoneLineName;
    record.entryName = connection.entryName;
    record.phoneNumber = connection.phoneNumber;
    record.startTime = connection.startTime;
    record.endTime = call.endTime;

    const std::string callTypeKey = GetPhoneEntryCallType(store, connection.entryName);
    RateSchedule schedule;
    // A call whose entry has no call type is still logged, but without type, cost or segments, and
    // it touches no limit total.
    if (!callTypeKey.empty()) {
        record.callType = GetCallTypeDisplayName(store, callTypeKey);
        schedule.LoadSchedule(store, call.phoneLineKey, callTypeKey);
        schedule.BuildBandGrid();
        // Priced by the seconds that passed, which the local times do not
        // tell across a clock change.
        const auto start = StartInstantOf(connection);
        const auto end = call.endInstant ? call.endInstant : InstantOfLocal(call.endTime);
        // With clocks going from 02:00 to 03:00, a call from 01:50 to 03:10 is priced for 20
        // minutes, where the local times would give 80. If either instant is missing, the local
        // times are all there is to price by.
        if (start && end)
            record.cost = schedule.PriceCall(*start, *end, &record.segments);
        else
            record.cost = schedule.PriceCall(record.startTime, record.endTime, &record.segments);
    }

    const AppendResult appended = log.append(record);
    // Collected before the result is checked, so damage moved out of the log reaches the user's
    // notice even when the append itself then fails.
    if (moved) moved->insert(moved->end(), appended.moved.begin(), appended.moved.end());
    if (appended.movedBytes > 0)
        WriteStandardError("WriteArchiveEntry: moved " + std::to_string(appended.movedBytes) +
                           " damaged bytes of the log to " + log.path() + kDamagedSuffix + ": " +
                           DamageText(appended.moved) + "\n");
    if (!appended.damageLeft.empty())
        WriteStandardError(
            "WriteArchiveEntry: damaged bytes stay in the log: " + appended.damageLeft + "\n");
    if (!appended.ok) {
        WriteStandardError("WriteArchiveEntry: " + appended.message + "\n");
        return false;
    }

    // Counted only once the call is in the log, so a retry never counts it twice.
    if (!callTypeKey.empty()) {
        // The totals take the same segments PriceCall filled for the record, so the log and the
        // limits rest on one split of the call.
        if (schedule.GetLimitType() == kHoursLimit)
            schedule.AddCallToHoursTotal(record.segments, store, call.phoneLineKey, callTypeKey,
                                         true);
        else if (schedule.GetLimitType() == kCostLimit)
            schedule.AddCallToCostTotal(record.segments, store, call.phoneLineKey, callTypeKey,
                                        true);
    }
    return true;
}

namespace {

// What one archive queue keeps between drains.
struct ArchiveState {
    explicit ArchiveState(std::shared_ptr<CallLogAppender> appender) : log(std::move(appender)) {}
    std::shared_ptr<CallLogAppender> log;
    std::vector<LogDamage> moved; // since the last notice
    bool pendingKept = false;     // a pending file may exist
    bool keptNowhere = false;     // calls waiting that no place would keep
    bool keptNowhereTold = false; // said since the last time a place took them
    std::set<std::string> told;   // what stands at a pending path, said once
    void Tell(const std::vector<std::string>& problems) {
        for (const std::string& p : problems)
            if (told.insert(p).second) WriteStandardError("Tollwick: " + p + "\n");
    }
};

} // namespace

FinishedCallQueue MakeArchiveQueue(ConfigStore& store, std::string logPath) {
    return MakeArchiveQueue(store, std::make_shared<CallLogAppender>(std::move(logPath)));
}

FinishedCallQueue MakeArchiveQueue(ConfigStore& store, std::shared_ptr<CallLogAppender> log) {
    // Held by shared_ptr because the callbacks outlive this function and must see the same state.
    // The store is captured by reference instead, so it has to outlive the returned queue.
    auto state = std::make_shared<ArchiveState>(std::move(log));
    FinishedCallQueue::Keeping keeping;
    keeping.takeNotice = [state]() {
        std::string notice = LogDamageNotice(state->moved, state->log->path() + kDamagedSuffix);
        // Cleared once put into a notice, so each piece of damage is told one time. The
        // kept-nowhere text is likewise held back after its first telling until some place has
        // taken the calls.
        state->moved.clear();
        if (state->keptNowhere && !state->keptNowhereTold) {
            state->keptNowhereTold = true;
            notice += (notice.empty() ? "" : "\n\n") + std::string(kCallKeptNowhereText);
        }
        return notice;
    };
    keeping.keep = [state](const std::deque<FinishedCall>& waiting) {
        // An empty queue normally costs no disk access. When a pending file may exist, the empty
        // list is still passed on once, so that the file does not go on listing calls that have
        // left the queue.
        if (waiting.empty() && !state->pendingKept) return;
        std::vector<std::string> problems;
        const std::string kept = KeepPendingCalls(state->log->path(), waiting, &problems);
        state->Tell(problems);
        // Set by what is waiting, not by whether keeping worked: after a failed attempt an older
        // pending file may still be there and need updating later.
        state->pendingKept = !waiting.empty();
        state->keptNowhere = !waiting.empty() && kept.empty();
        if (!kept.empty()) state->keptNowhereTold = false;
        if (!waiting.empty())
            WriteStandardError(
                "Tollwick: " + std::to_string(waiting.size()) +
                " finished call(s) not yet logged " +
                (kept.empty() ? std::string("could not be kept anywhere") : "are kept in " + kept) +
                "\n");
    };
    keeping.restore = [state]() {
        const std::string& path = state->log->path();
        std::vector<std::string> problems;
        const std::vector<FinishedCall> kept = ReadPendingCalls(path, &problems);
        state->Tell(problems);
        // A run can end after a call was appended but before the pending file was updated, and
        // restoring that call would log and count it twice. With three calls kept and one of them
        // already in the log, two are returned and the file is rewritten with those two.
        std::vector<FinishedCall> calls = DropLoggedCalls(path, kept);
        if (calls.size() < kept.size()) {
            WriteStandardError("Tollwick: " + std::to_string(kept.size() - calls.size()) +
                               " kept call(s) already in the call log are not logged again\n");
            KeepPendingCalls(path, {calls.begin(), calls.end()}, &problems);
            // The list still holds the problems told above; the set in Tell lets only new ones
            // through.
            state->Tell(problems);
        }
        state->pendingKept = !calls.empty();
        return calls;
    };
    return FinishedCallQueue([&store](FinishedCall& call) { StampFinishedCall(store, call); },
                             [&store, state](FinishedCall& call) {
                                 return WriteArchiveEntry(store, *state->log, call, &state->moved);
                             },
                             std::move(keeping));
}

} // namespace tollwick
