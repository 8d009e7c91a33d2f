/*
 * Cuts the call log down to its newest records and decides at start-up whether to do so at once or
 * to ask first. A purge moves damaged stretches aside, then locks the log, walks it and renames a
 * file with the raw bytes of the newest records over it. The start-up functions turn the result
 * into a step for the window to act on and display nothing themselves.
 */
#include "calllog/log_purge.h"

#include <deque>

#include "calllog/log_file.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "platform/locked_file.h"
#include "platform/memory.h"

namespace tollwick {

bool IsLogTooLarge(const std::string& path) {
    const auto size = FileSize(path);
    return size && *size > kLogSizeLimit;
}

bool RewriteLog(const std::string& path, const std::vector<CallRecord>& records,
                size_t firstIndex) {
    LockedFile log;
    if (!log.open(path, true)) return false;
    // The lock is held, so no append slips in before the rename.
    return WriteFileAtomically(path, EncodeRecords(records, firstIndex), 0600);
}

PurgeResult PurgeCallLog(const std::string& path, bool force, int maxLog) {
    PurgeResult result;
    if (!PathExists(path)) {
        result.ok = true;
        return result;
    }
    // The repair takes the writers' exclusive lock itself, so it has to finish before the lock
    // below is taken.
    const RepairResult repaired = RepairCallLog(path);
    if (!repaired.ok) return result;
    result.moved = repaired.moved;
    if (!result.moved.empty()) result.damagedPath = path + kDamagedSuffix;

    LockedFile log;
    FileIdentity id;
    if (!log.open(path, false) || !log.identity(id)) return result;
    LogWalker walker(
        [&log](uint64_t offset, char* buffer, size_t count, std::string& error) {
            const long long n = log.readAt(offset, buffer, count);
            if (n < 0) error = log.error();
            return n;
        },
        id.size);
    // The bytes of the last records, in a ring whose strings keep their room.
    std::deque<std::string> last;
    size_t records = 0;
    for (;;) {
        const LogWalker::Step step = walker.next();
        if (step == LogWalker::Step::End) break;
        // Nothing has been written yet, so giving up here leaves the log as it is, with ok still
        // false.
        if (step != LogWalker::Step::Record) return result; // changed since the repair
        ++records;
        // Once 10 strings are held, the oldest is reused: record 11 overwrites the string of
        // record 1, leaving 2 to 11.
        if (last.size() == kRecordsKeptByPurge) {
            last.push_back(std::move(last.front()));
            last.pop_front();
        } else {
            last.emplace_back();
        }
        last.back().assign(walker.recordBytes());
    }
    // With maxLog 500, a log of 500 records stays as it is and one of 501 shrinks to 10. The
    // signed cast keeps a negative maxLog from comparing as a huge number.
    if (!force && static_cast<long long>(records) <= maxLog) {
        result.ok = true;
        return result;
    }
    std::string kept;
    for (const std::string& bytes : last) kept += bytes;
    last.clear();
    // The lock is held, so no append slips in before the rename.
    result.ok = WriteFileAtomically(path, kept, 0600);
    ReturnFreedMemory();
    return result;
}

bool PurgeLog(const std::string& path, bool force, int maxLog) {
    return PurgeCallLog(path, force, maxLog).ok;
}

bool IsPurgeCheckPending(const std::string& path, const PurgeSettings& settings) {
    return settings.autoPurge || IsLogTooLarge(path);
}

namespace {

// Notice and failure are independent: both are set when damage was moved and the purge then
// failed.
PurgeStep purgeStep(const std::string& path, bool force, int maxLog) {
    const PurgeResult purged = PurgeCallLog(path, force, maxLog);
    PurgeStep step;
    step.notice = LogDamageNotice(purged.moved, purged.damagedPath);
    if (!purged.ok) {
        step.action = PurgeStep::Action::ShowFailure;
        step.text = kPurgeFailedText;
    }
    return step;
}

} // namespace

PurgeStep RunStartupPurge(const std::string& path, const PurgeSettings& settings) {
    if (settings.autoPurge) return purgeStep(path, false, settings.maxLog);
    if (!IsLogTooLarge(path)) return {};
    return {PurgeStep::Action::AskToPurge, kPurgeQuestionText, {}};
}

// Forcing skips the maxLog test, so an oversized log of only 300 records is still cut.
PurgeStep AnswerPurgeQuestion(const std::string& path, const PurgeSettings& settings, bool yes) {
    if (!yes) return {};
    return purgeStep(path, true, settings.maxLog);
}

} // namespace tollwick
