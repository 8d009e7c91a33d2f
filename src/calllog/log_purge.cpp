#include "calllog/log_purge.h"

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/locked_file.h"

namespace tollwick {
namespace {

// The caller holds the log's lock, so no append slips in before the rename.
bool rewriteLocked(const std::string& path, const std::vector<CallRecord>& records,
                   size_t firstIndex) {
    return WriteFileAtomically(path, EncodeRecords(records, firstIndex), 0600);
}

} // namespace

bool IsLogTooLarge(const std::string& path) {
    const auto size = FileSize(path);
    return size && *size > kLogSizeLimit;
}

bool RewriteLog(const std::string& path, const std::vector<CallRecord>& records,
                size_t firstIndex) {
    LockedFile log;
    if (!log.open(path, true)) return false;
    return rewriteLocked(path, records, firstIndex);
}

bool PurgeLog(const std::string& path, bool force, int maxLog) {
    if (!PathExists(path)) return true;
    LockedFile log;
    std::string bytes;
    if (!log.open(path, false) || !log.readAll(bytes)) return false;
    std::vector<CallRecord> records;
    if (!WalkLog(bytes, &records).whole) return false;
    if (!force && static_cast<long long>(records.size()) <= maxLog) return true;
    const size_t first =
        records.size() > kRecordsKeptByPurge ? records.size() - kRecordsKeptByPurge : 0;
    return rewriteLocked(path, records, first);
}

bool IsPurgeCheckPending(const std::string& path, const PurgeSettings& settings) {
    return settings.autoPurge || IsLogTooLarge(path);
}

PurgeStep RunStartupPurge(const std::string& path, const PurgeSettings& settings) {
    if (settings.autoPurge) {
        if (PurgeLog(path, false, settings.maxLog)) return {};
        return {PurgeStep::Action::ShowFailure, kPurgeFailedText};
    }
    if (!IsLogTooLarge(path)) return {};
    return {PurgeStep::Action::AskToPurge, kPurgeQuestionText};
}

PurgeStep AnswerPurgeQuestion(const std::string& path, const PurgeSettings& settings, bool yes) {
    if (!yes || PurgeLog(path, true, settings.maxLog)) return {};
    return {PurgeStep::Action::ShowFailure, kPurgeFailedText};
}

} // namespace tollwick
