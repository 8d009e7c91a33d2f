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

namespace {

enum class PurgeWalk { Whole, Damaged, Failed };

// Counts the records and keeps the bytes of the last ones, in one walk.
PurgeWalk walkKeepingLast(LockedFile& log, uint64_t size, std::deque<std::string>& last,
                          size_t& records) {
    LogWalker walker(
        [&log](uint64_t offset, char* buffer, size_t count, std::string& error) {
            const long long n = log.readAt(offset, buffer, count);
            if (n < 0) error = log.error();
            return n;
        },
        size);
    for (;;) {
        const LogWalker::Step step = walker.next();
        if (step == LogWalker::Step::End) return PurgeWalk::Whole;
        if (step == LogWalker::Step::Damage) return PurgeWalk::Damaged;
        if (step != LogWalker::Step::Record) return PurgeWalk::Failed;
        ++records;
        // A ring whose strings keep their room.
        if (last.size() == kRecordsKeptByPurge) {
            last.push_back(std::move(last.front()));
            last.pop_front();
        } else {
            last.emplace_back();
        }
        last.back().assign(walker.recordBytes());
    }
}

// The log that replaced the old one, when it is still just the bytes written.
std::optional<FileIdentity> identityOfReplacement(const std::string& path, uint64_t size) {
    LockedFile log;
    FileIdentity id;
    if (!log.open(path, false) || !log.identity(id) || id.size != size) return std::nullopt;
    return id;
}

} // namespace

PurgeResult PurgeCallLog(const std::string& path, bool force, int maxLog) {
    PurgeResult result;
    if (!PathExists(path)) {
        result.ok = true;
        return result;
    }
    // A whole log is walked once; a damaged one has its damage cut first and
    // is walked again.
    for (bool repaired = false;; repaired = true) {
        {
            LockedFile log;
            FileIdentity id;
            if (!log.open(path, false) || !log.identity(id)) return result;
            std::deque<std::string> last;
            size_t records = 0;
            const PurgeWalk walk = walkKeepingLast(log, id.size, last, records);
            if (walk == PurgeWalk::Failed) return result;
            if (walk == PurgeWalk::Whole) {
                if (!force && static_cast<long long>(records) <= maxLog) {
                    result.ok = true;
                    result.whole = id; // as it was when the lock was taken
                    return result;
                }
                std::string kept;
                for (const std::string& bytes : last) kept += bytes;
                last.clear();
                // The lock is held, so no append slips in before the rename.
                result.ok = WriteFileAtomically(path, kept, 0600);
                ReturnFreedMemory();
                if (result.ok) result.whole = identityOfReplacement(path, kept.size());
                return result;
            }
        }
        if (repaired) return result; // damaged again since the repair
        const RepairResult repair = RepairCallLog(path);
        if (!repair.ok) return result;
        result.moved = repair.moved;
        if (!result.moved.empty()) result.damagedPath = path + kDamagedSuffix;
    }
}

bool PurgeLog(const std::string& path, bool force, int maxLog) {
    return PurgeCallLog(path, force, maxLog).ok;
}

bool IsPurgeCheckPending(const std::string& path, const PurgeSettings& settings) {
    return settings.autoPurge || IsLogTooLarge(path);
}

namespace {

PurgeStep purgeStep(const std::string& path, bool force, int maxLog, CallLogAppender* appender) {
    const PurgeResult purged = PurgeCallLog(path, force, maxLog);
    if (appender && purged.whole && appender->path() == path) appender->KnowWhole(*purged.whole);
    PurgeStep step;
    step.notice = LogDamageNotice(purged.moved, purged.damagedPath);
    if (!purged.ok) {
        step.action = PurgeStep::Action::ShowFailure;
        step.text = kPurgeFailedText;
    }
    return step;
}

} // namespace

PurgeStep RunStartupPurge(const std::string& path, const PurgeSettings& settings,
                          CallLogAppender* appender) {
    if (settings.autoPurge) return purgeStep(path, false, settings.maxLog, appender);
    if (!IsLogTooLarge(path)) return {};
    return {PurgeStep::Action::AskToPurge, kPurgeQuestionText, {}};
}

PurgeStep AnswerPurgeQuestion(const std::string& path, const PurgeSettings& settings, bool yes,
                              CallLogAppender* appender) {
    if (!yes) return {};
    return purgeStep(path, true, settings.maxLog, appender);
}

} // namespace tollwick
