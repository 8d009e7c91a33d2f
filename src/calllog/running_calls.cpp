/*
 * Keeps the calls that are up in a text file beside the log, so that they can be taken up or ended
 * after the program was stopped. Resume reads that file, drops calls already pending or logged,
 * and splits the rest into ended ones and ones that may still be going. The latter stay in
 * waiting_ and are written along with the monitor's active calls until AfterPoll finds them
 * claimed or gives up on them. AfterPoll also refreshes the file at intervals, which moves each
 * active call's last-seen time forward. Calls handed back as ended are still in the file, so the
 * caller must queue them before it calls Write.
 */
#include "calllog/running_calls.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>

#include "calllog/log_reader.h"
#include "calllog/pending_calls.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "platform/owned_file.h"
#include "platform/paths.h"
#include "platform/standard_error.h"

namespace tollwick {
namespace {

constexpr const char* kHeader = "# Tollwick running calls\n";
// A call's block is well under 2 KB (names are cut by the monitor): this is
// room for far more calls than a machine has lines.
constexpr std::size_t kFileLimit = 1024 * 1024;

// Empty content asks for removal, not for an empty file, and then a file that is already missing
// counts as success.
bool ReplaceOwnedFile(const std::string& path, const std::string& content, std::string& error) {
    if (!content.empty()) EnsureDirectory(DirectoryOf(path), 0700); // the log's folder, once
    const OwnedFileResult result = content.empty()
                                       ? RemoveOwnedFile(path, kFileLimit)
                                       : WriteOwnedFile(path, content, 0600, kFileLimit);
    if (result.ok() || (content.empty() && result.status == OwnedFileStatus::Missing)) return true;
    error = result.error;
    return false;
}

// Keeps each value on one line, which the parser relies on. A tab between a and b gives a\x09b.
// Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable in the file.
std::string Escape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The reverse of Escape, but strict: a backslash at the end, an unknown letter after one, or \x
// without two hex digits gives no value, and the parser then drops the whole call.
std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        if (value[i] == '\\') {
            out += '\\';
        } else if (value[i] == 'n') {
            // Here i stands on the x, so both digits exist only if i + 2 is still inside. For a
            // value of just \x09 the size is 4 and i is 1, and 3 < 4 holds.
            out += '\n';
        } else if (value[i] == 'x' && i + 2 < value.size()) {
            unsigned byte = 0;
            const auto [end, ec] =
                std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16);
            // Without the check on end, \x4g would pass as the single digit 4.
            if (ec != std::errc() || end != value.data() + i + 3) return std::nullopt;
            out += static_cast<char>(byte);
            // Stops on the second digit; the loop's own step then moves past it.
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The whole text must be the number: -5 is taken, while 12s, a leading space and empty text are
// refused.
std::optional<long long> ParseSeconds(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// For comparison with pending and logged calls, which carry no identity. The starts go through
// WallSeconds because one side comes from a double in a record and the other from text in the
// running-calls file.
bool SameCall(const std::string& entry, const std::string& number, DateTime start,
              const KeptCall& kept) {
    return entry == kept.entryName && number == kept.phoneNumber &&
           WallSeconds(start) == WallSeconds(kept.startTime);
}

// An exact match is right here, since Resume copies these three values from the call into its
// KeptStart.
bool SameKept(const KeptStart& start, const KeptCall& call) {
    return start.identity == call.identity && start.entryName == call.entryName &&
           start.startInstant == call.startInstant;
}

} // namespace

std::string RunningCallsPath(const std::string& logPath) { return logPath + kRunningSuffix; }

// Each key is written even when its value is empty. The start goes out twice, as an instant and as
// local time, and the parser needs both. An empty list would give the header alone;
// WriteRunningCalls removes the file instead.
std::string FormatRunningCalls(const std::vector<KeptCall>& calls) {
    std::string text = kHeader;
    auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += Escape(value);
        text += '\n';
    };
    for (const KeptCall& c : calls) {
        text += "call\n";
        line("entry", c.entryName);
        line("number", c.phoneNumber);
        line("line", c.phoneLineKey);
        line("line-name", c.phoneLineName);
        line("call-type", c.callType);
        line("start", std::to_string(c.startInstant.seconds));
        line("start-local", IsoDateTimeText(c.startTime));
        line("identity", c.identity);
        line("seen", std::to_string(c.lastSeen.seconds));
        line("device-type", c.deviceType);
        line("device-name", c.deviceName);
        text += "end\n";
    }
    return text;
}

// Reads block by block, and a block is kept whole or dropped whole. The first fault found in a
// block is held in why and reported at its end under the line where it opened, so a block with
// three bad lines gives one message. Faults do not stop the reading, and later blocks are still
// taken.
std::vector<KeptCall> ParseRunningCalls(std::string_view text, std::vector<std::string>* damage) {
    std::vector<KeptCall> calls;
    std::optional<KeptCall> open;
    std::size_t openedAt = 0;
    bool haveEntry = false, haveStart = false, haveLocal = false, haveSeen = false;
    std::string why;
    auto damaged = [&](std::size_t line, const std::string& reason) {
        if (damage) damage->push_back("line " + std::to_string(line) + ": " + reason);
    };
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t eol = text.find('\n', pos);
        // A last line without its newline may be cut short: start=17 left over from
        // start=1700000000 would still read as a number. Such a line is not taken as a value or as
        // an end.
        const bool torn = eol == std::string_view::npos;
        if (torn) eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (line == "call") {
            // A block cut off before its end costs only itself: it is reported and the new one
            // starts afresh.
            if (open) damaged(openedAt, "call not ended");
            open = KeptCall{};
            openedAt = number;
            haveEntry = haveStart = haveLocal = haveSeen = false;
            why.clear();
            continue;
        }
        if (!open) {
            damaged(number, "outside a call");
            continue;
        }
        if (line == "end" && !torn) {
            // A missing key is the reason only if nothing else went wrong, since a bad line is
            // often why the key is missing.
            if (why.empty() && !(haveEntry && haveStart && haveLocal && haveSeen))
                why = "entry, start, start-local or seen missing";
            if (why.empty())
                calls.push_back(std::move(*open));
            else
                damaged(openedAt, why);
            open.reset();
            continue;
        }
        // The key ends at the first equals sign, so a value may hold more of them without an
        // escape.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || torn) {
            if (why.empty()) why = "unreadable line " + std::to_string(number);
            continue;
        }
        const std::string_view key = line.substr(0, eq);
        const std::optional<std::string> value = Unescape(line.substr(eq + 1));
        if (!value) {
            if (why.empty()) why = "bad escape in line " + std::to_string(number);
            continue;
        }
        KeptCall& c = *open;
        if (key == "entry") {
            c.entryName = *value;
            haveEntry = true;
        } else if (key == "number") {
            c.phoneNumber = *value;
        } else if (key == "line") {
            c.phoneLineKey = *value;
        } else if (key == "line-name") {
            c.phoneLineName = *value;
        } else if (key == "call-type") {
            c.callType = *value;
        } else if (key == "start" || key == "seen") {
            const std::optional<long long> seconds = ParseSeconds(*value);
            if (!seconds) {
                if (why.empty()) why = std::string(key) + " is no number";
                continue;
            }
            (key == "start" ? c.startInstant : c.lastSeen) = Instant{*seconds};
            (key == "start" ? haveStart : haveSeen) = true;
        } else if (key == "start-local") {
            const std::optional<DateTime> local = ParseIsoDateTime(*value);
            if (!local) {
                if (why.empty()) why = "start-local is no date and time";
                continue;
            }
            c.startTime = *local;
            haveLocal = true;
        } else if (key == "identity") {
            c.identity = *value;
        } else if (key == "device-type") {
            c.deviceType = *value;
        } else if (key == "device-name") {
            c.deviceName = *value;
        }
        // Other keys are left for newer writers.
    }
    // Also reached when the text stops inside a block or at an end without its newline.
    if (open) damaged(openedAt, "call not ended");
    return calls;
}

// A missing file is the normal case and gives the default status with no calls. Damage inside a
// readable file is not Unreadable: the good calls come back together with the messages.
RunningCallsFile ReadRunningCalls(const std::string& logPath) {
    RunningCallsFile file;
    const std::string path = RunningCallsPath(logPath);
    std::string text;
    const OwnedFileResult read = ReadOwnedFile(path, kFileLimit, text);
    if (read.status == OwnedFileStatus::Missing) return file;
    if (!read.ok()) {
        file.status = RunningCallsFile::Status::Unreadable;
        file.error = read.error;
        return file;
    }
    file.status = RunningCallsFile::Status::Read;
    std::vector<std::string> damage;
    file.calls = ParseRunningCalls(text, &damage);
    for (const std::string& d : damage) file.damage.push_back(path + ": " + d);
    return file;
}

bool WriteRunningCalls(const std::string& logPath, const std::vector<KeptCall>& calls,
                       std::string* error) {
    std::string why;
    const bool ok = ReplaceOwnedFile(
        RunningCallsPath(logPath), calls.empty() ? std::string() : FormatRunningCalls(calls), why);
    if (!ok && error) *error = why;
    return ok;
}

// The true end is not known, so the last moment the call was seen up stands for it.
FinishedCall EndedAtLastSeen(const KeptCall& call) {
    FinishedCall f;
    f.connection.entryName = call.entryName;
    f.connection.phoneNumber = call.phoneNumber;
    f.connection.deviceType = call.deviceType;
    f.connection.deviceName = call.deviceName;
    f.connection.identity = call.identity;
    f.connection.startTime = call.startTime;
    f.connection.startInstant = call.startInstant;
    f.connection.ended = 1;
    // A clock set back while Tollwick was away must not end a call before it began.
    const Instant end = std::max(call.lastSeen, call.startInstant);
    // With a start at 1000 and last seen at 900 the end is 1000, a call of no length.
    f.endInstant = end;
    f.endTime = LocalDateTimeOf(end);
    f.phoneLineKey = call.phoneLineKey;
    f.phoneLineName = call.phoneLineName;
    f.stamped = true;
    return f;
}

// Takes out calls that an earlier run finished but was stopped before removing from the
// running-calls file. They may be in the pending files or already in the log, so both are
// searched. If the log cannot be read, the calls not found pending are all kept.
std::vector<KeptCall> DropDoneCalls(const std::string& logPath, std::vector<KeptCall> kept) {
    if (kept.empty()) return kept;
    for (const FinishedCall& p : ReadPendingCalls(logPath))
        std::erase_if(kept, [&](const KeptCall& k) {
            return SameCall(p.connection.entryName, p.connection.phoneNumber,
                            p.connection.startTime, k);
        });
    if (kept.empty()) return kept;
    OpenedLog opened = OpenLogForWalk(logPath);
    if (opened.status != ReadStatus::Read) return kept;
    // Other calls may have been logged after them by the same start.
    const std::size_t look = std::max<std::size_t>(64, 4 * kept.size());
    std::deque<CallRecord> last;
    WalkToEnd(*opened.walker, [&](CallRecord& r, LogWalker&) {
        last.push_back(std::move(r));
        if (last.size() > look) last.pop_front();
    });
    std::erase_if(kept, [&](const KeptCall& k) {
        return std::any_of(last.begin(), last.end(), [&](const CallRecord& r) {
            return SameCall(r.entryName, r.phoneNumber, r.startTime, k);
        });
    });
    return kept;
}

// path_ is built from logPath_ because the parameter has been moved from by then, so logPath_ must
// be declared before path_.
RunningCallsKeeper::RunningCallsKeeper(ConfigStore& store, std::string logPath)
    : store_(store), logPath_(std::move(logPath)), path_(RunningCallsPath(logPath_)) {}

// The entries in going must be among the monitor's kept starts before the first AfterPoll, which
// takes a waiting call without one as claimed and drops it. Nothing is written here: the file
// keeps its calls until the next Write.
RunningCallsKeeper::Resumed RunningCallsKeeper::Resume(RemoteAccess* access) {
    Resumed resumed;
    RunningCallsFile file = ReadRunningCalls(logPath_);
    if (file.status == RunningCallsFile::Status::Unreadable) {
        resumed.messages.push_back(file.error);
        // The user hears of the trouble through messages, so Write does not report a failure
        // again.
        failureTold_ = true;
        return resumed;
    }
    for (const std::string& d : file.damage) resumed.messages.push_back(d + ": call skipped");
    if (file.calls.empty()) return resumed;
    // Marks that calls are on disk, so that a later Write with none left removes the file.
    written_ = true;
    const std::size_t kept = file.calls.size();
    std::vector<KeptCall> calls = DropDoneCalls(logPath_, std::move(file.calls));
    resumed.alreadyDone = kept - calls.size();

    // The connections up now, by identity (and entry name, for a backend
    // that has no identities).
    struct Live {
        std::string identity, entryName;
    };
    std::vector<Live> live;
    bool listed = false;
    if (access) {
        std::vector<RemoteConnectionInfo> buffer(16);
        std::size_t count = 0;
        uint32_t result = access->EnumConnections(buffer, count);
        // More than 16 connections: count now says how many there are, and a second call with that
        // room fetches them. If that fails too, listed stays false.
        if (result == remote_error::kBufferTooSmall) {
            buffer.assign(count, RemoteConnectionInfo{});
            result = access->EnumConnections(buffer, count);
        }
        listed = result == remote_error::kSuccess;
        for (std::size_t i = 0; listed && i < std::min(count, buffer.size()); ++i) {
            RemoteConnectionStatus status;
            if (access->GetConnectStatus(buffer[i].handle, status) != remote_error::kSuccess ||
                status.state < remote_state::kDeviceConnected ||
                status.state == remote_state::kDisconnected)
                continue;
            ConnectionOrigin origin;
            // Without an origin the identity is blank, and the connection can match only a kept
            // call that has none either.
            if (access->GetConnectionOrigin(buffer[i].handle, origin) != remote_error::kSuccess)
                origin = ConnectionOrigin{};
            live.push_back({origin.identity, buffer[i].entryName});
        }
    }
    const Instant now = Clock::current().moment().instant;
    for (KeptCall& call : calls) {
        const auto up = std::find_if(live.begin(), live.end(), [&](const Live& l) {
            // A call with an identity is not matched by entry name, or a new connection of the
            // same entry would carry on the old call.
            return call.identity.empty() ? l.identity.empty() && l.entryName == call.entryName
                                         : l.identity == call.identity;
        });
        // Only a list that was obtained can show a call to be gone. Without one every call is
        // treated as going, and AfterPoll settles it later.
        if (listed && up == live.end()) {
            resumed.ended.push_back(EndedAtLastSeen(call));
            continue;
        }
        if (up != live.end()) {
            // The larger value is kept so that a clock set back does not move the last-seen time
            // back.
            call.lastSeen = std::max(call.lastSeen, now);
            live.erase(up); // one connection goes on with one call
        }
        // Copied before the move in the next statement, which empties the call.
        resumed.going.push_back({call.identity, call.entryName, call.startTime, call.startInstant});
        waiting_.push_back(std::move(call));
    }
    polls_ = 0;
    return resumed;
}

std::vector<KeptCall> RunningCallsKeeper::Collect(const CConnectionMonitor& monitor,
                                                  Instant now) const {
    // Calls not yet claimed go first and keep their old last-seen time, so another stop before
    // they are claimed does not lose them.
    std::vector<KeptCall> calls = waiting_;
    const std::string lineKey = GetCurrentPhoneLine(store_, false);
    const std::string lineName = GetCurrentPhoneLine(store_, true);
    monitor.ForEachActive([&](const ActiveConnection& c) {
        KeptCall r;
        r.entryName = c.entryName;
        r.phoneNumber = c.phoneNumber;
        r.phoneLineKey = lineKey;
        r.phoneLineName = lineName;
        const std::string callTypeKey = GetPhoneEntryCallType(store_, c.entryName);
        if (!callTypeKey.empty()) r.callType = GetCallTypeDisplayName(store_, callTypeKey);
        r.startTime = c.startTime;
        // When the monitor has no start instant, now is used, because the parser refuses a block
        // without one.
        r.startInstant = StartInstantOf(c).value_or(now);
        r.identity = c.identity;
        r.lastSeen = now;
        r.deviceType = c.deviceType;
        r.deviceName = c.deviceName;
        calls.push_back(std::move(r));
    });
    return calls;
}

bool RunningCallsKeeper::Write(const CConnectionMonitor& monitor) {
    const Instant now = Clock::current().moment().instant;
    const std::vector<KeptCall> calls = Collect(monitor, now);
    // Noted before the attempt, so a failing write is tried again at the next checkpoint or change
    // in the number of calls, not at every poll.
    lastWrite_ = now;
    lastCount_ = calls.size();
    // Nothing is up and no calls are on disk, so there is no file to remove.
    if (calls.empty() && !written_) return true;
    std::string error;
    if (!WriteRunningCalls(logPath_, calls, &error)) {
        // Told once, or a full disk would repeat the line at each checkpoint.
        if (!failureTold_) {
            failureTold_ = true;
            WriteStandardError("Tollwick: the calls that are up cannot be kept: " + error + "\n");
        }
        return false;
    }
    written_ = !calls.empty();
    return true;
}

// To be called after each poll of the monitor. Returns the calls given up on; when there are any,
// the file is left as it is for the caller to rewrite.
std::vector<FinishedCall> RunningCallsKeeper::AfterPoll(CConnectionMonitor& monitor) {
    std::vector<FinishedCall> ended;
    bool changed = false;
    if (!waiting_.empty()) {
        const std::vector<KeptStart>& open = monitor.KeptStarts();
        // A kept start that is gone from the monitor means its call was claimed. The call is then
        // among the active ones, if still up, and must not be written twice.
        changed = std::erase_if(waiting_, [&](const KeptCall& call) {
                      return std::none_of(open.begin(), open.end(),
                                          [&](const KeptStart& k) { return SameKept(k, call); });
                  }) > 0;
        if (++polls_ >= kClaimPolls && !waiting_.empty()) {
            // Written by the caller once these are queued (and so on disk).
            for (const KeptCall& call : waiting_) ended.push_back(EndedAtLastSeen(call));
            waiting_.clear();
            // The calls these starts belong to are now ended, so the starts must go with them.
            monitor.ClearKeptStarts();
            return ended;
        }
    }
    const auto active = static_cast<std::size_t>(monitor.GetActiveCount());
    // Idle with nothing on disk: no checkpoint, and no clock to read.
    if (!changed && active == 0 && !written_) return ended;
    const Instant now = Clock::current().moment().instant;
    // The test for a time before the last write matters when the clock is set back: an hour back
    // would otherwise hold off checkpoints for over an hour.
    const bool due = !lastWrite_ || now - *lastWrite_ >= kCheckpointSeconds || now < *lastWrite_ ||
                     active + waiting_.size() != lastCount_;
    // A claim can leave the count as it was: 0 active and 1 waiting become 1 and 0. That is why
    // changed is tested besides due.
    if (changed || due) Write(monitor);
    return ended;
}

} // namespace tollwick
