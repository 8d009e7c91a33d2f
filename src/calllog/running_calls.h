#pragma once
// Calls that are up, kept on disk beside the call log in
// "Tollwick.log.running", so that a crash, a kill or a power loss of Tollwick
// loses at most the last stretch of a call. The file is replaced whole
// (temporary file, flush, rename; mode 0600) when a call starts or ends and
// at least every kCheckpointSeconds while one is up; nothing else writes it.
//
// Text, UTF-8, one block per call:
//
//   # Tollwick running calls
//   call
//   entry=Demon
//   number=0845 0790000
//   line=PhoneLine1             the phone line current when it was written
//   line-name=BT                and its display name
//   call-type=Local Call        display name; empty for an unregistered entry
//   start=1797242400            true start, seconds since 1970 UTC
//   start-local=2026-12-14 10:00:00
//   identity=pppd:4242:81234:7  the backend's identity of the connection
//   seen=1797244800             the last instant it was seen up
//   device-type=modem
//   device-name=/dev/ttyS0
//   end
//
// Values escape a backslash as "\\", a line feed as "\n" and other control
// characters as "\xNN". Unknown keys are skipped; a block without an entry,
// start, start-local or seen, or not closed by "end", is damaged and skipped.
// At the next start a kept call whose connection is still up goes on with
// its true start; one that is gone is logged ending at "seen".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/finished_call.h"
#include "monitor/connection_monitor.h"
#include "platform/datetime.h"
#include "platform/instant.h"
#include "platform/remote_access.h"
#include "store/config_store.h"

namespace tollwick {

inline constexpr const char* kRunningSuffix = ".running";
// Longest time between two writes while a call is up.
inline constexpr long long kCheckpointSeconds = 30;

struct KeptCall {
    std::string entryName;
    std::string phoneNumber;
    std::string phoneLineKey;
    std::string phoneLineName;
    std::string callType;
    Instant startInstant;
    DateTime startTime; // local, whole seconds
    std::string identity;
    Instant lastSeen;
    std::string deviceType;
    std::string deviceName;
};

// Beside the log: logPath + ".running".
std::string RunningCallsPath(const std::string& logPath);

std::string FormatRunningCalls(const std::vector<KeptCall>& calls);
// The whole blocks of the text; a line per damaged block goes to *damage
// ("line N: why").
std::vector<KeptCall> ParseRunningCalls(std::string_view text,
                                        std::vector<std::string>* damage = nullptr);

struct RunningCallsFile {
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    std::vector<KeptCall> calls;
    std::vector<std::string> damage; // "PATH: line N: why" per damaged block
    std::string error;               // why an Unreadable file could not be read
};
// The calls kept beside the log at logPath (for `tollwick-cli status` too).
// Only a regular file of a bounded size is read; a link, FIFO or device at
// the path is Unreadable.
RunningCallsFile ReadRunningCalls(const std::string& logPath);
// Replaces the file with the calls, or removes it when there are none.
// False, with *error, when it could not; the file is then as it was.
bool WriteRunningCalls(const std::string& logPath, const std::vector<KeptCall>& calls,
                       std::string* error = nullptr);

// The call a kept call makes in the log when its connection has gone:
// ending at the last instant it was seen up, on the line it was kept with.
FinishedCall EndedAtLastSeen(const KeptCall& call);

// The kept calls less those already logged or waiting in the pending file
// (same entry, number and start; the log's last records are looked at): a
// run stopped between a call's hand-off and the running file's rewrite, or
// an earlier start that logged them and was stopped before its own rewrite.
std::vector<KeptCall> DropDoneCalls(const std::string& logPath, std::vector<KeptCall> kept);

// Keeps the running file of one run: writes it from the monitor's active
// calls and holds the kept calls of an earlier run until the monitor has
// found their connections again.
class RunningCallsKeeper {
public:
    // Kept calls not taken by a connection within this many polls end at
    // the instant they were last seen up.
    static constexpr int kClaimPolls = 5;

    RunningCallsKeeper(ConfigStore& store, std::string logPath);

    struct Resumed {
        std::vector<FinishedCall> ended;   // to log, ended at their last seen instant
        std::vector<KeptStart> going;      // still up: for the monitor
        std::size_t alreadyDone = 0;       // kept calls already logged or pending
        std::vector<std::string> messages; // for standard error
    };
    // At start, before the first poll: reads the file, drops what is already
    // logged and asks the backend which kept calls' connections are up now.
    // The caller queues the ended calls, then writes the file.
    // When it cannot list its connections every kept call is held for the
    // monitor, ending at its own last seen instant if it is not found.
    Resumed Resume(RemoteAccess* access);

    // Rewrites the file now: the monitor's active calls, seen up now, and the
    // kept calls still waiting for their connections.
    bool Write(const CConnectionMonitor& monitor);
    // After a poll: kept calls the monitor has taken are its own now; those
    // still waiting after kClaimPolls polls are returned to be logged, and
    // the caller writes the file once it has queued them (so that they are
    // on disk somewhere all along). Otherwise the file is written when the
    // calls changed or a checkpoint is due.
    std::vector<FinishedCall> AfterPoll(CConnectionMonitor& monitor);

    const std::string& Path() const { return path_; }

private:
    std::vector<KeptCall> Collect(const CConnectionMonitor& monitor, Instant now) const;

    ConfigStore& store_;
    std::string logPath_;
    std::string path_;
    std::vector<KeptCall> waiting_; // kept calls not yet taken by the monitor
    int polls_ = 0;
    std::optional<Instant> lastWrite_;
    std::size_t lastCount_ = 0;
    bool written_ = false;     // the file may hold calls
    bool failureTold_ = false; // a failed write is told once
};

} // namespace tollwick
