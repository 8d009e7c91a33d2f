#pragma once
// Keeping the call log small: the size test, the purge and the start-up
// decision that the main window acts on.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"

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

// Keeps the last kRecordsKeptByPurge records when forced or when the log holds
// more than maxLog. A missing log purges successfully; a damaged or unreadable
// one fails and stays as it is.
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
};

// Runs the start-up decision: with auto-purge on the purge runs now (failure
// gives ShowFailure); otherwise the user is to be asked (AskToPurge).
PurgeStep RunStartupPurge(const std::string& path, const PurgeSettings& settings);
// The answer to the question: Yes forces the purge.
PurgeStep AnswerPurgeQuestion(const std::string& path, const PurgeSettings& settings, bool yes);

} // namespace tollwick
