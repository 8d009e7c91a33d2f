/*
 * Drives simulated dial-up calls that live as files in a state directory. RunSim answers help
 * itself and gives other commands to a Simulator, whose Run prepares the directory, takes a lock,
 * reads the clock once and clears released calls before the command starts. Nothing is kept in
 * memory between runs: commands load the connection files and change a call by saving it with new
 * times, from which SimStateAt works out its state. New handles come from a counter file that is
 * read and written under the same lock.
 */
#include "sim_commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <unistd.h>

#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/posix/sim_state.h"
#include "platform/short_file.h"

namespace tollwick::sim {
namespace {

constexpr const char* kUsage =
    "usage: tollwick-sim COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  dial ENTRY [--number LOCAL] [--area-code CODE] [--use-area-code]\n"
    "       [--device-type TYPE] [--device-name NAME] [--connect-after SECONDS]\n"
    "                       a new simulated call; dials for SECONDS (default 2,\n"
    "                       0: already connected); prints its handle\n"
    "  hangup ENTRY|HANDLE  ends a call: Disconnected, released a second later\n"
    "  drop ENTRY|HANDLE    the call vanishes without passing Disconnected\n"
    "  fail ENTRY|HANDLE    a dial that fails before connecting\n"
    "  list                 one line per call: handle, entry, state, number\n"
    "  reset                forgets every call\n"
    "  help                 this text\n"
    "\n"
    "The state directory is $TOLLWICK_SIM_DIR, else $XDG_RUNTIME_DIR/tollwick-sim.\n";

// Holds the next handle to give out. Reset leaves this file alone, so numbering continues after
// it.
constexpr const char* kNextHandleFile = "next-handle";
constexpr const char* kLockFile = "lock";

bool HasControlCharacter(const std::string& text) {
    // Bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, are accepted; as
    // negative signed values they would count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// The text with control characters (a planted file may hold any) and
// backslashes written as escapes, so that a listing cannot drive a terminal.
std::string Escaped(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        // The backslash is doubled so that a name that really contains the four characters \x1b
        // cannot be confused with an escaped control byte.
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High digit first: a tab (0x09) is written as \x09 and the terminal's escape
            // character (0x1b) as \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Any state other than the three named ones reads as "dialling".
const char* StateName(int32_t state) {
    switch (state) {
    case remote_state::kDeviceConnected: return "device connected";
    case remote_state::kConnected: return "connected";
    case remote_state::kDisconnected: return "disconnected";
    default: return "dialling";
    }
}

std::string NumberOf(const SimConnection& c) {
    return PhoneNumberText(
        {c.areaCode, c.localNumber, c.useAreaCode ? kUseCountryAndAreaCodes : 0u});
}

// Takes seconds and returns milliseconds, rounded to the nearest: "1.5" gives 1500, and "0.0004"
// gives 0, the same as already connected.
std::optional<int64_t> ParseSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double seconds = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    // Comparing ptr with end rejects trailing text such as "2s". from_chars also accepts "inf" and
    // "nan", and a NaN would slip past both range comparisons, so isfinite is needed.
    if (ec != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 86400)
        return std::nullopt;
    return static_cast<int64_t>(std::llround(seconds * 1000));
}

// Carries out one command per run. The private methods rely on Run having locked the directory and
// set now_ first; their int results are exit statuses.
class Simulator {
public:
    Simulator(std::ostream& out, std::ostream& err) : out_(out), err_(err), dir_(SimStateDir()) {}

    int Run(const std::string& command, const Args& rest) {
        if (dir_.empty()) {
            err_ << "tollwick-sim: there is no private runtime folder (XDG_RUNTIME_DIR) and "
                    "none can be made under the data folder; set TOLLWICK_SIM_DIR\n";
            return 1;
        }
        // Mode 0700 keeps the directory to its owner, as 0600 does for the files written in it.
        if (!EnsureDirectory(dir_, 0700)) {
            err_ << "tollwick-sim: cannot use the state directory " << dir_ << ": "
                 << std::strerror(errno) << "\n";
            return 1;
        }
        // Serialises the commands of concurrent tollwick-sim runs.
        LockedFile lock;
        // The lock object stays in scope until Run returns, so a command's loading, checking and
        // saving all happen while it is held.
        if (!lock.open(PathOf(kLockFile), true, 0600)) {
            err_ << "tollwick-sim: cannot lock the state directory: " << lock.error() << "\n";
            return 1;
        }
        // Read only once the lock is held, so time spent waiting for another run is not lost.
        // Using one value throughout keeps the comparisons within a command consistent.
        now_ = SimNowMs();
        // Done before any command so that Resolve and Dial do not have to deal with calls that are
        // already released.
        ForgetReleased();
        if (command == "dial") return Dial(rest);
        if (command == "hangup" || command == "drop" || command == "fail") {
            if (rest.size() != 1) {
                err_ << "tollwick-sim: " << command << " takes one ENTRY or HANDLE\n";
                return 2;
            }
            std::optional<SimConnection> c = Resolve(rest[0]);
            // Resolve has already written the reason.
            if (!c) return 2;
            if (command == "hangup") return HangUp(*c);
            if (command == "drop") return Drop(*c);
            return Fail(*c);
        }
        if (command == "list") return rest.empty() ? List() : Usage("list takes no arguments");
        if (command == "reset") return rest.empty() ? Reset() : Usage("reset takes no arguments");
        err_ << "tollwick-sim: unknown command '" << command << "' (try tollwick-sim --help)\n";
        return 2;
    }

private:
    int Usage(const std::string& message) {
        err_ << "tollwick-sim: " << message << "\n";
        return 2;
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    // Calls whose handle has been released leave the directory.
    void ForgetReleased() {
        // SimStateAt has no value for a call that has been released, and that is the sign to
        // delete its files.
        for (const SimConnection& c : LoadSimConnections(dir_))
            if (!SimStateAt(c, now_)) Remove(c.handle);
    }

    // Removes both the connection file and the hang-up file of a handle. The results of unlink are
    // ignored, so a file that does not exist is no error.
    void Remove(RemoteHandle handle) {
        ::unlink(PathOf(ConnectionFileName(handle)).c_str());
        ::unlink(PathOf(HangUpFileName(handle)).c_str());
    }

    // Reports a failure itself, so callers only turn false into exit status 1.
    bool Save(const SimConnection& c) {
        if (WriteFileAtomically(PathOf(ConnectionFileName(c.handle)), FormatSimConnection(c), 0600))
            return true;
        err_ << "tollwick-sim: cannot write to " << dir_ << ": " << std::strerror(errno) << "\n";
        return false;
    }

    // The live call named by a handle or, failing that, by an entry name.
    std::optional<SimConnection> Resolve(const std::string& what) {
        const std::vector<SimConnection> all = LoadSimConnections(dir_);
        // Handles win over names: an entry named "3" cannot be reached by name while a call has
        // handle 3. The comparison is on text, so "03" does not match handle 3.
        for (const SimConnection& c : all)
            if (std::to_string(c.handle) == what) return c;
        // A call still up comes before one already ending.
        std::vector<SimConnection> live, ending;
        // A call counts as ending once its end time has been reached; one whose end time is still
        // ahead stays live.
        for (const SimConnection& c : all) {
            if (c.entryName != what) continue;
            (c.endedAtMs && *c.endedAtMs <= now_ ? ending : live).push_back(c);
        }
        // Only live calls can make a name ambiguous; several ending ones are settled below.
        if (live.size() > 1) {
            err_ << "tollwick-sim: several calls use entry '" << what
                 << "'; give a handle (see tollwick-sim list)\n";
            return std::nullopt;
        }
        // A single live call is taken first, otherwise the last ending one in load order.
        // Returning an ending call lets HangUp succeed quietly and Fail explain that the call is
        // over.
        std::optional<SimConnection> match;
        if (!live.empty())
            match = live.front();
        else if (!ending.empty())
            match = ending.back();
        if (!match) err_ << "tollwick-sim: no call '" << what << "' (see tollwick-sim list)\n";
        return match;
    }

    int Dial(const Args& rest) {
        // rfind with position 0 tests for a prefix, so a name starting with "--" is refused as a
        // misplaced option.
        if (rest.empty() || rest[0].empty() || rest[0].rfind("--", 0) == 0)
            return Usage("dial needs an ENTRY name first");
        SimConnection c;
        c.entryName = rest[0];
        // In milliseconds, as ParseSeconds returns: the 2 second default of the usage text.
        int64_t connectAfter = 2000;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            const std::string& option = rest[i];
            if (option == "--use-area-code") {
                c.useAreaCode = true;
                continue;
            }
            // The name is checked before the value is asked for, so an unknown option at the end
            // is reported as unknown and not as lacking a value.
            if (option != "--number" && option != "--area-code" && option != "--device-type" &&
                option != "--device-name" && option != "--connect-after")
                return Usage("dial: unknown option '" + option + "'");
            if (i + 1 >= rest.size()) return Usage("dial: " + option + " needs a value");
            const std::string& value = rest[++i];
            if (option == "--number")
                c.localNumber = value;
            else if (option == "--area-code")
                c.areaCode = value;
            else if (option == "--device-type")
                c.deviceType = value;
            else if (option == "--device-name")
                c.deviceName = value;
            else if (auto ms = ParseSeconds(value))
                connectAfter = *ms;
            else
                return Usage("dial: --connect-after takes seconds from 0 to 86400, not '" + value +
                             "'");
        }
        c.connectAfterMs = connectAfter;
        // Each text refers to a string inside c and is not a copy, so c must outlive the table.
        struct Limit {
            const char* what;
            const std::string& text;
            std::size_t max;
        } limits[] = {{"ENTRY", c.entryName, kMaxEntryName},
                      {"--device-type", c.deviceType, kMaxDeviceType},
                      {"--device-name", c.deviceName, kMaxDeviceName},
                      {"--number", c.localNumber, 128},
                      {"--area-code", c.areaCode, 16}};
        for (const Limit& l : limits) {
            // The limit itself is allowed: a --number of 128 bytes passes and one of 129 is
            // refused.
            if (l.text.size() > l.max)
                return Usage(std::string("dial: ") + l.what + " is longer than " +
                             std::to_string(l.max) + " characters");
            if (HasControlCharacter(l.text))
                return Usage(std::string("dial: ") + l.what + " holds a control character");
        }
        // A call that is already ending does not block its entry, so the same name can be dialled
        // again right after a hangup.
        for (const SimConnection& other : LoadSimConnections(dir_)) {
            const bool ending = other.endedAtMs && *other.endedAtMs <= now_;
            if (other.entryName == c.entryName && !ending)
                return Usage("entry '" + c.entryName + "' is already in a call (handle " +
                             std::to_string(other.handle) + ")");
        }

        // Taken only after every check has passed, so a refused dial uses up no handle. If Save
        // then fails, the number is skipped.
        std::optional<RemoteHandle> handle = NextHandle();
        if (!handle) return 1;
        c.handle = *handle;
        c.dialledAtMs = now_;
        if (!Save(c)) return 1;
        // Printed only after the file is written, so a caller that reads a handle can use it at
        // once.
        out_ << c.handle << "\n";
        return 0;
    }

    // Handles are never reused, not even after a reset, so that a running
    // Tollwick never mistakes a new call for one it still tracks.
    std::optional<RemoteHandle> NextHandle() {
        std::string text;
        RemoteHandle next = 1;
        // A counter that is missing, unparsable or not positive leaves next at 1, and the scan
        // below corrects it. The end of the number is not checked because the file closes with a
        // newline.
        if (ReadShortFile(PathOf(kNextHandleFile), 64, text)) {
            RemoteHandle stored = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), stored);
            if (ec == std::errc() && stored > 0) next = stored;
        }
        // Lifts the number above every call on disk: a stored 4 with a call 7 present gives 8, and
        // 9 is then written to the counter.
        for (const SimConnection& c : LoadSimConnections(dir_))
            if (c.handle >= next) next = c.handle + 1;
        // The counter moves on before the handle is given out, so a run that stops in between
        // leaves a gap and not a repeated handle.
        if (!WriteFileAtomically(PathOf(kNextHandleFile), std::to_string(next + 1) + "\n", 0600)) {
            err_ << "tollwick-sim: cannot write to " << dir_ << ": " << std::strerror(errno)
                 << "\n";
            return std::nullopt;
        }
        return next;
    }

    int HangUp(SimConnection c) {
        // A second hangup succeeds without saving, so the first end time stands and the release is
        // not put off.
        if (c.endedAtMs && *c.endedAtMs <= now_) return 0; // already ending
        c.endedAtMs = now_;
        return Save(c) ? 0 : 1;
    }

    int Drop(const SimConnection& c) {
        // Deleting the files at once means no later load finds an end time, so the call is simply
        // gone.
        Remove(c.handle);
        return 0;
    }

    int Fail(SimConnection c) {
        if (c.endedAtMs && *c.endedAtMs <= now_)
            return Usage("call " + std::to_string(c.handle) + " has already ended");
        const std::optional<int32_t> state = SimStateAt(c, now_);
        // States are compared as ordered numbers: everything from kDeviceConnected up is past the
        // point where a dial can fail.
        if (state && *state >= remote_state::kDeviceConnected)
            return Usage("call " + std::to_string(c.handle) +
                         " is already connected; use hangup or drop");
        c.endedAtMs = now_;
        // The end time alone would look like a hangup; this flag is what marks the call as failed,
        // also in the listing.
        c.failed = true;
        return Save(c) ? 0 : 1;
    }

    int List() {
        for (const SimConnection& c : LoadSimConnections(dir_)) {
            const std::optional<int32_t> state = SimStateAt(c, now_);
            // A released call can still be here if its file could not be deleted; it has no state
            // to print.
            if (!state) continue;
            // Escaping also turns tabs and line breaks in names into visible text, so each call
            // stays on one line with four tab-separated fields.
            out_ << c.handle << '\t' << Escaped(c.entryName) << '\t' << StateName(*state)
                 << (c.failed ? " (failed)" : "") << '\t' << Escaped(NumberOf(c)) << '\n';
        }
        return 0;
    }

    int Reset() {
        // Removes only files belonging to calls; the counter and the lock file stay.
        for (const SimConnection& c : LoadSimConnections(dir_)) Remove(c.handle);
        return 0;
    }

    std::ostream& out_;
    std::ostream& err_;
    std::string dir_;
    // Milliseconds from SimNowMs, on the same scale as the dialledAtMs and endedAtMs times that
    // are saved.
    int64_t now_ = 0;
};

} // namespace

int RunSim(const Args& args, std::ostream& out, std::ostream& err) {
    // Without a command the usage text goes to err with status 2; when asked for, it goes to out
    // with status 0.
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args.front();
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    // The empty case has returned above, so begin() + 1 is within range, and is simply end() for a
    // command without arguments.
    return Simulator(out, err).Run(command, Args(args.begin() + 1, args.end()));
}

} // namespace tollwick::sim
