/*
 * Finds the calls up now through a replaceable source, which is ReadUpCalls over the running-calls
 * file unless another one has been set.
 */
#include "up_calls.h"

#include "calllog/running_calls.h"

namespace tollwick::cli {
namespace {

UpCallsSource& source() {
    static UpCallsSource s;
    return s;
}

} // namespace

UpCalls ReadUpCalls(const std::string& logPath) {
    UpCalls result;
    const RunningCallsFile file = ReadRunningCalls(logPath);
    // Trouble with the file does not stop the reading: the error and each damage text are joined
    // with "; " in the note, beside whatever calls were found.
    if (file.status == RunningCallsFile::Status::Unreadable) result.note = file.error;
    for (const std::string& damage : file.damage)
        result.note += (result.note.empty() ? "" : "; ") + damage;
    for (const KeptCall& c : file.calls)
        result.calls.push_back(
            {c.entryName, c.phoneNumber, c.startTime, c.startInstant, false, c.phoneLineName});
    return result;
}

void SetUpCallsSource(UpCallsSource s) { source() = std::move(s); }

const UpCallsSource& CurrentUpCallsSource() {
    static const UpCallsSource kDefault = ReadUpCalls;
    return source() ? source() : kDefault;
}

} // namespace tollwick::cli
