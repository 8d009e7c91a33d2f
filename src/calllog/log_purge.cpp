#include "calllog/log_purge.h"

#include <array>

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

// Counts the records and finds where the last kRecordsKeptByPurge of them
// start, in one walk. A whole log's records follow each other to its end, so
// the kept ones are the bytes from there on.
PurgeWalk walkToLast(LockedFile& log, uint64_t size, uint64_t& keptFrom, size_t& records) {
    LogWalker walker(
        [&log](uint64_t offset, char* buffer, size_t count, std::string& error) {
            const long long n = log.readAt(offset, buffer, count);
            if (n < 0) error = log.error();
            return n;
        },
        size);
    std::array<uint64_t, kRecordsKeptByPurge> starts{}; // a ring of the last starts
    for (;;) {
        const LogWalker::Step step = walker.next();
        if (step == LogWalker::Step::End) {
            // Fewer records than are kept: all of them, from the first byte.
            keptFrom = records < kRecordsKeptByPurge ? 0 : starts[records % kRecordsKeptByPurge];
            return PurgeWalk::Whole;
        }
        if (step == LogWalker::Step::Damage) return PurgeWalk::Damaged;
        if (step != LogWalker::Step::Record) return PurgeWalk::Failed;
        starts[records % kRecordsKeptByPurge] = walker.recordOffset();
        ++records;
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
            uint64_t keptFrom = 0;
            size_t records = 0;
            const PurgeWalk walk = walkToLast(log, id.size, keptFrom, records);
            if (walk == PurgeWalk::Failed) return result;
            if (walk == PurgeWalk::Whole) {
                if (!force && static_cast<long long>(records) <= maxLog) {
                    result.ok = true;
                    result.whole = id; // as it was when the lock was taken
                    return result;
                }
                std::string kept(id.size - keptFrom, '\0');
                if (log.readAt(keptFrom, kept.data(), kept.size()) !=
                    static_cast<long long>(kept.size()))
                    return result;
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
