// The calls that are up, kept on disk so that a call outlives Tollwick:
// resumed at start-up, written after polls and connection events, and at
// the end.

#include <QString>

#include "app/tollwick_app.h"
#include "calllog/running_calls.h"
#include "monitor/connection_monitor.h"
#include "platform/standard_error.h"

namespace tollwick {

namespace {
constexpr const char* kLoggedAtLastSeenText =
    "A call that ended while Tollwick was not running was logged to the moment Tollwick last "
    "saw it.";
} // namespace

void CTollwickApp::ResumeRunningCalls() {
    runningCalls_ = std::make_unique<RunningCallsKeeper>(*store_, logPath_);
    RunningCallsKeeper::Resumed resumed = runningCalls_->Resume(remoteAccess_.get());
    for (const std::string& line : resumed.messages) WriteStandardError("Tollwick: " + line + "\n");
    if (resumed.alreadyDone > 0)
        WriteStandardError("Tollwick: " + std::to_string(resumed.alreadyDone) +
                           " kept running call(s) already in the call log are not logged again\n");
    monitor_->SetKeptStarts(std::move(resumed.going));
    const std::size_t ended = resumed.ended.size();
    // Queued first, so that they are on disk (pending) before the running
    // file lets them go.
    for (FinishedCall& call : resumed.ended) finishedCalls_->pushStamped(std::move(call));
    runningCalls_->Write(*monitor_);
    if (ended > 0) {
        TellAfterDrain(finishedCalls_->drain());
        NoteCallsLoggedAtLastSeen(ended);
    }
}

void CTollwickApp::NoteCallsLoggedAtLastSeen(std::size_t count) {
    WriteStandardError("Tollwick: " + std::to_string(count) +
                       " call(s) that ended while Tollwick was not running logged to the moment "
                       "it last saw them\n");
    continuationNotice_ = kLoggedAtLastSeenText;
    if (mainWindow_) mainWindow_->ShowNotice(QString::fromStdString(TakeContinuationNotice()));
}

std::string CTollwickApp::TakeContinuationNotice() {
    return std::exchange(continuationNotice_, {});
}

void CTollwickApp::AfterPoll() {
    if (!runningCalls_ || !monitor_) return;
    std::vector<FinishedCall> ended = runningCalls_->AfterPoll(*monitor_);
    if (ended.empty()) return;
    const std::size_t count = ended.size();
    for (FinishedCall& call : ended) finishedCalls_->pushStamped(std::move(call));
    runningCalls_->Write(*monitor_);
    DrainFinishedCalls();
    NoteCallsLoggedAtLastSeen(count);
}

void CTollwickApp::KeepRunningCalls() {
    if (runningCalls_ && monitor_) runningCalls_->Write(*monitor_);
}

} // namespace tollwick
