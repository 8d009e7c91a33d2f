/*
 * Runs the tollwick-sim commands against a directory that holds a record file for each simulated
 * call. RunSim wraps the entries of a table in closures that build a CommandArgs and call a
 * Simulator method. Such a method reads its arguments first and then calls Open, which takes the
 * lock, fixes the current time and removes released calls; only then may it load, save or remove
 * records. No record stores a call's state: it is worked out from the record and that one time, so
 * commands only write timestamps or delete files.
 */
#include "sim_commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>

#include "command_args.h"
#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/short_file.h"
#include "platform/sim_state.h"

namespace tollwick::sim {
namespace {

using tools::CommandArgs;

// The options and summaries appear again in kCommands for each command's own --help, so a changed
// option needs an edit in both, besides the method that declares it.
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
    "Each command's options: tollwick-sim COMMAND --help. The version: tollwick-sim --version.\n"
    "The state directory is $TOLLWICK_SIM_DIR, else $XDG_RUNTIME_DIR/tollwick-sim.\n";

constexpr const char* kNextHandleFile = "next-handle";
constexpr const char* kLockFile = "lock";

bool HasControlCharacter(const std::string& text) {
    // Unsigned, because as negative chars the bytes of UTF-8 text above 0x7f would count as below
    // 0x20 and be refused.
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
        // Doubling the backslash keeps the output unambiguous: a tab becomes \x09, while a typed
        // \x09 becomes \\x09.
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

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

// Gives milliseconds: "1.5" becomes 1500. The whole text must be a number, so "2s" is refused
// because parsing stops before the end.
std::optional<int64_t> ParseSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double seconds = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    // from_chars accepts "nan", which would pass both range comparisons, so isfinite has to catch
    // it.
    if (ec != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 86400)
        return std::nullopt;
    return static_cast<int64_t>(std::llround(seconds * 1000));
}

// One object serves one run of the program. Only Open makes now_ and lock_ usable, so a command
// that touches the directory calls it first.
class Simulator {
public:
    Simulator(std::ostream& out, std::ostream& err) : out_(out), err_(err), dir_(SimStateDir()) {}

    // Each command reads its arguments, then opens the state directory.
    int Dial(const std::string&, CommandArgs& args, const Args& rest) {
        SimConnection c;
        int64_t connectAfter = 2000;
        // The options write straight into c through references, so c is filled in only once read()
        // has succeeded.
        args.operand("ENTRY", c.entryName)
            .text("--number", c.localNumber)
            .text("--area-code", c.areaCode)
            .flag("--use-area-code", c.useAreaCode)
            .text("--device-type", c.deviceType)
            .text("--device-name", c.deviceName)
            .option("--connect-after", "seconds from 0 to 86400", [&](const std::string& v) {
                const auto ms = ParseSeconds(v);
                // connectAfter changes only for an accepted value; returning false makes read()
                // report the wanted range.
                if (ms) connectAfter = *ms;
                return ms.has_value();
            });
        if (const auto status = args.read(rest, out_, err_)) return *status;
        if (c.entryName.empty()) return args.fail(err_, "the ENTRY name is empty");
        c.connectAfterMs = connectAfter;
        struct Limit {
            const char* what;
            const std::string& text;
            std::size_t max;
        } limits[] = {{"ENTRY", c.entryName, kMaxEntryName},
                      {"--device-type", c.deviceType, kMaxDeviceType},
                      {"--device-name", c.deviceName, kMaxDeviceName},
                      {"--number", c.localNumber, 128},
                      {"--area-code", c.areaCode, 16}};
        // size() counts bytes, so an accented UTF-8 letter uses two or more. A text of exactly max
        // bytes passes: an area code of 16 is taken, one of 17 refused.
        for (const Limit& l : limits) {
            if (l.text.size() > l.max)
                return args.fail(err_, std::string(l.what) + " is longer than " +
                                           std::to_string(l.max) + " characters");
            if (HasControlCharacter(l.text))
                return args.fail(err_, std::string(l.what) + " holds a control character");
        }
        // Comes after all argument checks, so that bad input neither creates the directory nor
        // takes the lock.
        if (const int status = Open()) return status;
        for (const SimConnection& other : LoadSimConnections(dir_)) {
            // A call that has ended but is not yet released does not block its entry, so a dial
            // may directly follow a hangup.
            const bool ending = other.endedAtMs && *other.endedAtMs <= now_;
            if (other.entryName == c.entryName && !ending)
                return args.fail(err_, "entry '" + c.entryName + "' is already in a call (handle " +
                                           std::to_string(other.handle) + ")");
        }

        // The counter file is advanced before the record is saved. If Save then fails, a handle is
        // skipped but not given out twice.
        std::optional<RemoteHandle> handle = NextHandle();
        if (!handle) return 1;
        c.handle = *handle;
        c.dialledAtMs = now_;
        if (!Save(c)) return 1;
        out_ << c.handle << "\n";
        return 0;
    }

    // hangup, drop and fail: the call named by its one operand.
    int EndCall(const std::string& command, CommandArgs& args, const Args& rest) {
        std::string what;
        args.operand("ENTRY or HANDLE", what);
        if (const auto status = args.read(rest, out_, err_)) return *status;
        if (const int status = Open()) return status;
        std::optional<SimConnection> c = Resolve(what);
        if (!c) return tools::kBadInput;
        // Whatever is neither hangup nor drop runs Fail, so a new command routed here needs its
        // own branch.
        if (command == "hangup") return HangUp(*c);
        if (command == "drop") return Drop(*c);
        return Fail(*c);
    }

    // list and reset: no arguments.
    int Listing(const std::string& command, CommandArgs& args, const Args& rest) {
        if (const auto status = args.read(rest, out_, err_)) return *status;
        if (const int status = Open()) return status;
        // Any name other than "list" resets, so a further command sharing this method must be
        // tested for first.
        return command == "list" ? List() : Reset();
    }

private:
    // 0 once the state directory is ready and locked, else the exit status.
    int Open() {
        if (dir_.empty()) {
            err_ << "tollwick-sim: there is no private runtime folder (XDG_RUNTIME_DIR) and "
                    "none can be made under the data folder; set TOLLWICK_SIM_DIR\n";
            return 1;
        }
        if (!EnsureDirectory(dir_, 0700)) {
            err_ << "tollwick-sim: cannot use the state directory " << dir_ << ": "
                 << std::strerror(errno) << "\n";
            return 1;
        }
        // Serialises the commands of concurrent tollwick-sim runs.
        if (!lock_.open(PathOf(kLockFile), true, 0600)) {
            err_ << "tollwick-sim: cannot lock the state directory: " << lock_.error() << "\n";
            return 1;
        }
        // Read after the lock is held, so that time spent waiting for another run cannot leave
        // now_ older than the timestamps that run wrote.
        now_ = SimNowMs();
        ForgetReleased();
        return 0;
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    // Calls whose handle has been released leave the directory.
    void ForgetReleased() {
        // SimStateAt gives no state for a released call, which is what marks its files for
        // removal.
        for (const SimConnection& c : LoadSimConnections(dir_))
            if (!SimStateAt(c, now_)) Remove(c.handle);
    }

    void Remove(RemoteHandle handle) {
        // A call may have a hang-up file beside its record. Nothing in this class writes one, but
        // it has to go with the call.
        RemoveFile(PathOf(ConnectionFileName(handle)));
        RemoveFile(PathOf(HangUpFileName(handle)));
    }

    bool Save(const SimConnection& c) {
        // The simulator backend polls this directory, so a record is replaced in one step and not
        // seen half written.
        if (WriteFileAtomically(PathOf(ConnectionFileName(c.handle)), FormatSimConnection(c), 0600))
            return true;
        err_ << "tollwick-sim: cannot write to " << dir_ << ": " << std::strerror(errno) << "\n";
        return false;
    }

    // The live call named by a handle or, failing that, by an entry name.
    std::optional<SimConnection> Resolve(const std::string& what) {
        // The handle must match as printed: "7" finds handle 7, while "07" is tried as an entry
        // name. An entry itself named "7" is hidden by a call with that handle.
        const std::vector<SimConnection> all = LoadSimConnections(dir_);
        for (const SimConnection& c : all)
            if (std::to_string(c.handle) == what) return c;
        // A call still up comes before one already ending.
        std::vector<SimConnection> live, ending;
        for (const SimConnection& c : all) {
            if (c.entryName != what) continue;
            (c.endedAtMs && *c.endedAtMs <= now_ ? ending : live).push_back(c);
        }
        // Only calls still up can be ambiguous. With none up, the last ending call in load order
        // is taken without complaint.
        if (live.size() > 1) {
            err_ << "tollwick-sim: several calls use entry '" << what
                 << "'; give a handle (see tollwick-sim list)\n";
            return std::nullopt;
        }
        std::optional<SimConnection> match;
        if (!live.empty())
            match = live.front();
        else if (!ending.empty())
            match = ending.back();
        if (!match) err_ << "tollwick-sim: no call '" << what << "' (see tollwick-sim list)\n";
        return match;
    }

    // Handles are never reused, not even after a reset, so that a running
    // Tollwick never mistakes a new call for one it still tracks.
    std::optional<RemoteHandle> NextHandle() {
        std::string text;
        RemoteHandle next = 1;
        if (ReadShortFile(PathOf(kNextHandleFile), 64, text)) {
            RemoteHandle stored = 0;
            // The position where parsing stopped is not checked, since the file ends in a newline:
            // "8\n" gives 8. Zero, overflow or other text leaves next at 1.
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), stored);
            if (ec == std::errc() && stored > 0) next = stored;
        }
        // Covers a counter file that is lost or behind: with 3 stored and a call 9 on record, next
        // becomes 10 and the file gets 11.
        for (const SimConnection& c : LoadSimConnections(dir_))
            if (c.handle >= next) next = c.handle + 1;
        if (!WriteFileAtomically(PathOf(kNextHandleFile), std::to_string(next + 1) + "\n", 0600)) {
            err_ << "tollwick-sim: cannot write to " << dir_ << ": " << std::strerror(errno)
                 << "\n";
            return std::nullopt;
        }
        return next;
    }

    int HangUp(SimConnection c) {
        // Saving again would move endedAtMs forward and put off the release, so a repeated hangup
        // succeeds without a change.
        if (c.endedAtMs && *c.endedAtMs <= now_) return 0; // already ending
        c.endedAtMs = now_;
        return Save(c) ? 0 : 1;
    }

    int Drop(const SimConnection& c) {
        // No end time is written: the record just disappears, so the call has no Disconnected
        // state to show.
        Remove(c.handle);
        return 0;
    }

    int Fail(SimConnection c) {
        if (c.endedAtMs && *c.endedAtMs <= now_)
            return Refused("call " + std::to_string(c.handle) + " has already ended");
        const std::optional<int32_t> state = SimStateAt(c, now_);
        // Relies on the numeric order of the states: anything from kDeviceConnected up is past
        // dialling. A call made with --connect-after 0 is therefore refused here.
        if (state && *state >= remote_state::kDeviceConnected)
            return Refused("call " + std::to_string(c.handle) +
                           " is already connected; use hangup or drop");
        // The end time starts the release as in HangUp; the failed mark is what sets this ending
        // apart, also in the listing.
        c.endedAtMs = now_;
        c.failed = true;
        return Save(c) ? 0 : 1;
    }

    int List() {
        for (const SimConnection& c : LoadSimConnections(dir_)) {
            const std::optional<int32_t> state = SimStateAt(c, now_);
            if (!state) continue;
            // Four fields split by tabs, with "(failed)" inside the third. Escaping turns a tab in
            // a name into \x09, so the columns stay aligned with their meaning.
            out_ << c.handle << '\t' << Escaped(c.entryName) << '\t' << StateName(*state)
                 << (c.failed ? " (failed)" : "") << '\t' << Escaped(NumberOf(c)) << '\n';
        }
        return 0;
    }

    int Reset() {
        // The next-handle file stays, so numbering goes on after a reset.
        for (const SimConnection& c : LoadSimConnections(dir_)) Remove(c.handle);
        return 0;
    }

    // For refusals found in helpers that have no CommandArgs at hand; the message names the
    // program but not the command.
    int Refused(const std::string& message) {
        err_ << "tollwick-sim: " << message << "\n";
        return tools::kBadInput;
    }

    std::ostream& out_;
    std::ostream& err_;
    std::string dir_;
    // A member and not a local of Open, so that the lock outlasts Open and covers the rest of the
    // command.
    LockedFile lock_;
    // Read once per command, so that the sweep in Open and the command itself judge every call at
    // the same moment.
    int64_t now_ = 0;
};

// The method pointer lets several names share one method, which receives the name to tell them
// apart.
struct SimCommand {
    const char* name;
    // Starts with its own space, because RunSim appends it directly to the name; empty for a
    // command without operands.
    const char* operands; // after the name on the usage line
    const char* summary;
    int (Simulator::*run)(const std::string& command, CommandArgs& args, const Args& rest);
};

constexpr SimCommand kCommands[] = {
    {"dial",
     " ENTRY [--number LOCAL] [--area-code CODE] [--use-area-code]\n"
     "       [--device-type TYPE] [--device-name NAME] [--connect-after SECONDS]",
     "a new simulated call; dials for SECONDS (default 2, 0: already connected);\n"
     "  prints its handle",
     &Simulator::Dial},
    {"hangup", " ENTRY|HANDLE", "ends a call: Disconnected, released a second later",
     &Simulator::EndCall},
    {"drop", " ENTRY|HANDLE", "the call vanishes without passing Disconnected",
     &Simulator::EndCall},
    {"fail", " ENTRY|HANDLE", "a dial that fails before connecting", &Simulator::EndCall},
    {"list", "", "one line per call: handle, entry, state, number", &Simulator::Listing},
    {"reset", "", "forgets every call", &Simulator::Listing},
};

} // namespace

int RunSim(const Args& args, std::ostream& out, std::ostream& err) {
    Simulator sim(out, err);
    std::vector<tools::Command> commands;
    // The closures keep references to sim and to the static table entry, hence the loop by
    // reference: a copy would be gone before RunProgram calls them. Their stream parameters go
    // unused because sim already holds out and err.
    for (const SimCommand& c : kCommands)
        commands.push_back({c.name, [&sim, &c](const Args& rest, std::ostream&, std::ostream&) {
                                const std::string name = std::string("tollwick-sim ") + c.name;
                                CommandArgs commandArgs(name, "usage: " + name + c.operands +
                                                                  "\n  " + c.summary + "\n");
                                return (sim.*c.run)(c.name, commandArgs, rest);
                            }});
    // The final 1 is the status for output that could not be written.
    return tools::RunProgram({"tollwick-sim", kUsage, commands, 1}, args, out, err);
}

} // namespace tollwick::sim
