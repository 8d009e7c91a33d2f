#pragma once
// Keeping the call log small: the size test, the purge and the start-up
// decision that the main window acts on.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"
#include "calllog/log_file.h"
#include "calllog/log_reader.h"
#include "platform/file_reader.h"

namespace tollwick {

inline constexpr long long kLogSizeLimit = 500000; // bytes
inline constexpr size_t kRecordsKeptByPurge = 10;

inline constexpr std::string_view kPurgeFailedText = "Unable to purge log file!";
inline constexpr std::string_view kPurgeQuestionText =
    "The log file size exceeds 500Kb.  Purge it now?";

// True when the log's size can be read and exceeds kLogSizeLimit.
bool IsLogTooLarge(const std::string& path);

// Replaces the log by the records from firstIndex on. The new content is
// written beside the log and renamed over it: on failure the log is unchanged.
bool RewriteLog(const std::string& path, const std::vector<CallRecord>& records, size_t firstIndex);

struct PurgeResult {
    bool ok = false;
    std::vector<LogDamage> moved;      // damaged bytes moved aside first
    std::string damagedPath;           // where they went
    std::optional<FileIdentity> whole; // the log as the purge left it, known whole
};

// Moves damaged bytes aside first, as an append does, then keeps the last
// kRecordsKeptByPurge records when forced or when the log holds more than
// maxLog. The log is walked one record at a time and the kept records are
// copied byte for byte. A missing log purges successfully; an unreadable one
// fails and stays as it is.
PurgeResult PurgeCallLog(const std::string& path, bool force, int maxLog);
bool PurgeLog(const std::string& path, bool force, int maxLog);

struct PurgeSettings {
    bool autoPurge = true; // "AutoPurge"
    int maxLog = 500;      // "MaxLog"
};

// The start-up flag: the main window runs the purge decision when it is set.
bool IsPurgeCheckPending(const std::string& path, const PurgeSettings& settings);

// What the main window must do after the start-up purge step.
struct PurgeStep {
    enum class Action { Nothing, ShowFailure, AskToPurge };
    Action action = Action::Nothing;
    std::string_view text; // the message box text (ShowFailure, AskToPurge)
    std::string notice;    // to tell the user first: damage moved out of the log
};

// Runs the start-up decision: with auto-purge on the purge runs now (failure
// gives ShowFailure); otherwise the user is to be asked (AskToPurge). A purge
// that leaves the log whole tells the appender of that log where it ends, so
// that its first append need not walk the log again.
PurgeStep RunStartupPurge(const std::string& path, const PurgeSettings& settings,
                          CallLogAppender* appender = nullptr);
// The answer to the question: Yes forces the purge.
PurgeStep AnswerPurgeQuestion(const std::string& path, const PurgeSettings& settings, bool yes,
                              CallLogAppender* appender = nullptr);

} // namespace tollwick
