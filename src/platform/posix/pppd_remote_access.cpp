/*
 * Presents running pppd processes as dial-up connections, drawing on pid files, process and
 * interface files and pppd's options. EnumConnections runs Refresh, which drops dead processes,
 * discovers new ones and lets Advance move each link between phases; status, origin and hang-up
 * then work on the handles found there. When a link ends, EndLink keeps it aside under its old
 * handle and starts a new link under a new one, so that a caller polling the old handle still
 * learns of the disconnection. GetEntryProperties stands apart and reads just the peer's files.
 */
#include "platform/posix/pppd_remote_access.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

constexpr unsigned kInterfaceUp = 0x1; // IFF_UP
// Limits of the files read: pid files are one or two short lines; option
// files and chat scripts are small; a process's command line is bounded by
// the kernel's own argument limit, and what matters comes first.
constexpr std::size_t kPidFileLimit = 256;
constexpr std::size_t kSysFileLimit = 64;
constexpr std::size_t kStatLimit = 4096;
// Also the limit for the kernel's system-wide stat file, where the boot time comes after the lines
// for the processors.
constexpr std::size_t kCmdlineLimit = 128 * 1024;
constexpr std::size_t kOptionsLimit = 256 * 1024;
// A demand link with no idle option: pppd keeps it until it drops, which
// shows as silence on the interface.
constexpr int64_t kDemandSilenceMs = 300'000;

// The text must be a number as a whole. The first character is tested because stoull would take
// leading blanks and signs, and the used length because it stops quietly at the first foreign
// character. So "42" gives 42, while "-1", " 42", "42x" and a value too large for the type give
// nothing. With base 16 a 0x prefix is accepted: "0x1003" gives 4099.
std::optional<unsigned long long> ParseUnsigned(const std::string& text, int base = 10) {
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::size_t used = 0;
    try {
        unsigned long long value = std::stoull(text, &used, base);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// The lines of the text (a last line feed ends the last line). Split by hand:
// a string stream's locale set-up would stay resident in the program.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // Empty lines keep their place: "a\n\nb\n" gives "a", "" and "b". An empty text gives no lines
    // at all.
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// The text without comment lines.
std::string WithoutComments(const std::string& text) {
    std::string kept;
    for (const std::string& line : Lines(text)) {
        const std::string trimmed = Trim(line);
        // Only a # at the start of a line makes a comment. One further on stays, as it may belong
        // to a dialled number such as *99#.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        kept += trimmed;
        kept += '\n';
    }
    return kept;
}

// Splits an options text into words; quotes group, a backslash escapes.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text so that an empty pair of quotes still counts as a word.
    // Otherwise an option with an empty value would take the following option for its value.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes a backslash is an ordinary character, so the \T in a quoted chat command
        // survives for DialledNumberIn.
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// A peer, link or interface name that names one file and nothing else.
bool IsPlainName(const std::string& name) {
    // Names from command lines, pid files and callers are joined to folder paths, where a slash or
    // ".." would lead to some other folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.size() <= kMaxEntryName;
}

bool IsTtyWord(const std::string& word) {
    return word.rfind("/dev/", 0) == 0 || word.rfind("tty", 0) == 0 || word.rfind("rfcomm", 0) == 0;
}

// Options that take the next word as their value.
bool TakesValue(const std::string& option) {
    // The value has to be skipped along with its option, or it would be read as an option or a
    // bare word itself. In "user eth0 demand", eth0 is a user name and must not end up as the
    // device.
    static const char* const kOptions[] = {"active-filter",
                                           "asyncmap",
                                           "call",
                                           "chap-interval",
                                           "chap-max-challenge",
                                           "chap-restart",
                                           "connect",
                                           "connect-delay",
                                           "disconnect",
                                           "escape",
                                           "file",
                                           "holdoff",
                                           "idle",
                                           "ifname",
                                           "init",
                                           "ipcp-max-configure",
                                           "ipcp-max-failure",
                                           "ipcp-max-terminate",
                                           "ipcp-restart",
                                           "ipparam",
                                           "lcp-echo-failure",
                                           "lcp-echo-interval",
                                           "lcp-max-configure",
                                           "lcp-max-failure",
                                           "lcp-max-terminate",
                                           "lcp-restart",
                                           "linkname",
                                           "logfd",
                                           "logfile",
                                           "maxconnect",
                                           "maxfail",
                                           "mru",
                                           "ms-dns",
                                           "ms-wins",
                                           "mtu",
                                           "name",
                                           "netmask",
                                           "pap-max-authreq",
                                           "pap-restart",
                                           "pap-timeout",
                                           "pass-filter",
                                           "password",
                                           "plugin",
                                           "pppoe-ac",
                                           "pppoe-host-uniq",
                                           "pppoe-mac",
                                           "pppoe-service",
                                           "pppoe-sess",
                                           "remotename",
                                           "remotenumber",
                                           "rp_pppoe_ac",
                                           "rp_pppoe_service",
                                           "rp_pppoe_sess",
                                           "unit",
                                           "user",
                                           "welcome"};
    return std::any_of(std::begin(kOptions), std::end(kOptions),
                       [&](const char* o) { return option == o; });
}

// A word that reads as an Ethernet-like interface name ("eth0", "enp3s0").
bool LooksLikeInterface(const std::string& word) {
    // The prefix alone is too weak: "enable-session" begins with "en" but has no digit, so it is
    // not taken. The length test below follows Linux, where an interface name has at most 15
    // characters.
    static const char* const kPrefixes[] = {"eth", "en", "wl", "lan", "br", "bond", "vlan", "usb"};
    const bool prefixed = std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                                      [&](const char* p) { return word.rfind(p, 0) == 0; });
    return prefixed && IsPlainName(word) && word.size() <= 15 &&
           std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::all_of(word.begin(), word.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                      c == '_';
           });
}

// Works on the base name: "/usr/lib/pppd/rp-pppoe.so" is cut to "rp-pppoe" and gives PPPoE. An
// unknown plugin is shown under its own base name, shortened to the length of a device type.
std::string PluginKind(const std::string& plugin) {
    std::string base =
        plugin.substr(plugin.rfind('/') == std::string::npos ? 0 : plugin.rfind('/') + 1);
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0)
        base.resize(base.size() - 3);
    if (base == "pppoe" || base == "rp-pppoe") return "PPPoE";
    if (base == "pppoatm") return "PPPoA";
    if (base == "pppol2tp" || base == "openl2tp") return "L2TP";
    if (base == "pptp") return "VPN";
    return base.substr(0, kMaxDeviceType);
}

// What pppd's options say, the first word of each kind counting (the
// command line is read before the peer file).
struct Options {
    std::string peer, link, plugin, tty, nic, ifname, unit;
    std::vector<std::string> bare; // words that are no option
    // These two are not settled by order: nodemand in one source outweighs demand in another,
    // because Discover asks for demand without nodemand.
    bool demand = false, noDemand = false;
    std::optional<long long> idleSeconds;

    // May be called several times, with the sources in falling order of priority, since a field
    // once filled is kept. from is 1 for a command line, whose first word is the program, and 0
    // for a file.
    void Read(const std::vector<std::string>& words, std::size_t from) {
        for (std::size_t i = from; i < words.size(); ++i) {
            const std::string& w = words[i];
            const bool hasValue = i + 1 < words.size();
            if (TakesValue(w)) {
                if (!hasValue) break;
                const std::string& value = words[++i];
                auto keep = [&](std::string& field) {
                    if (field.empty()) field = value;
                };
                if (w == "call") keep(peer);
                if (w == "linkname") keep(link);
                if (w == "plugin") keep(plugin);
                if (w == "ifname") keep(ifname);
                // A unit or idle value that is no number is passed over, so a later source can
                // still supply one.
                if (w == "unit" && ParseUnsigned(value)) keep(unit);
                if (w == "idle" && !idleSeconds) {
                    if (auto seconds = ParseUnsigned(value)) idleSeconds = *seconds;
                }
            } else if (w == "demand") {
                demand = true;
            } else if (w == "nodemand") {
                noDemand = true;
            } else if (w.rfind("nic-", 0) == 0) {
                // "nic-eth0" gives eth0; this form names the Ethernet device outright and is
                // preferred to a bare word in Discover.
                if (nic.empty()) nic = w.substr(4);
            } else if (IsTtyWord(w)) {
                if (tty.empty()) tty = w;
            } else {
                bare.push_back(w);
            }
        }
    }
};

struct PidFileInfo {
    std::string interfaceName;
    std::string linkName;
    int64_t modifiedSeconds = 0; // the newest of its pid files
};

// An empty file counts as a failure too, such as a pid file created but not yet written. The
// caller relies on this when it uses lines[0].
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string content;
    if (!ReadShortFile(path, kPidFileLimit, content)) return false;
    lines = Lines(content);
    return !lines.empty();
}

std::optional<pid_t> PidOf(const std::string& line) {
    auto pid = ParseUnsigned(Trim(line));
    // Zero is refused because kill would take it for the caller's own process group, and values
    // beyond 31 bits because they could turn negative as a pid_t.
    if (!pid || *pid == 0 || *pid > 0x7fffffff) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// pid -> what the pid files in the run directory say about it: pppN.pid,
// ppp-LINK.pid (the interface on its second line) and IFNAME.pid for an
// interface named with ifname.
// The stamp of each pid file read goes to stamps.
std::map<pid_t, PidFileInfo> ReadPidFiles(const std::string& runDir, const std::string& netDir,
                                          std::vector<std::pair<std::string, PathStamp>>& stamps) {
    std::map<pid_t, PidFileInfo> found;
    stamps.clear();
    DIR* dir = opendir(runDir.c_str());
    if (!dir) return found;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::size_t length = std::strlen(e->d_name);
        if (length > 4 && std::strcmp(e->d_name + length - 4, ".pid") == 0)
            names.push_back(e->d_name);
    }
    closedir(dir);
    // Sorting makes the result independent of the folder's own order. "-" sorts before the digits,
    // so ppp-office.pid is read before ppp0.pid, and the interface name from the unit file has the
    // last word.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string stem = name.substr(0, name.size() - 4);
        const bool isPpp = stem.size() > 3 && stem.compare(0, 3, "ppp") == 0;
        const bool isLink = isPpp && stem[3] == '-';
        const bool isUnit = isPpp && ParseUnsigned(stem.substr(3)).has_value();
        struct stat st {};
        // Other programs keep pid files in the same folder. One that is neither a link nor a unit
        // file counts only while an interface of that name exists, as with a pppd started with
        // ifname.
        if (!isLink && !isUnit &&
            (!IsPlainName(stem) || ::lstat((netDir + "/" + stem).c_str(), &st) != 0))
            continue;
        std::vector<std::string> lines;
        // The stamp is taken before the content is read, so a change between the two shows as a
        // difference at the next check. It is stored even if the file proves unreadable or holds
        // no pid yet, which lets its completion be noticed.
        const PathStamp stamp = StampPath(runDir + "/" + name);
        stamps.emplace_back(name, stamp);
        if (!ReadLines(runDir + "/" + name, lines)) continue;
        const std::optional<pid_t> pid = PidOf(lines[0]);
        if (!pid) continue;
        // One record per process: the link file and the unit file of the same pppd both lead here
        // and are merged.
        PidFileInfo& info = found[*pid];
        if (stamp.valid)
            info.modifiedSeconds =
                std::max<int64_t>(info.modifiedSeconds, stamp.changedNs / 1'000'000'000);
        if (isLink) {
            info.linkName = stem.substr(4);
            if (lines.size() > 1 && !Trim(lines[1]).empty() && info.interfaceName.empty())
                info.interfaceName = Trim(lines[1]);
        } else {
            info.interfaceName = stem;
        }
    }
    return found;
}

// what must be in upper case, as only the text is converted before the comparison.
std::size_t FindNoCase(const std::string& text, const char* what, std::size_t from) {
    const std::size_t n = std::strlen(what);
    for (std::size_t i = from; i + n <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) == what[k]) ++k;
        if (k == n) return i;
    }
    return std::string::npos;
}

// The position after the 'D' of the dial command in an AT command line that
// starts at `at` ("ATX3DT..."), or npos when the line dials nothing.
std::size_t DialCommandAfter(const std::string& text, std::size_t at) {
    // Steps over "AT" and then over each command ahead of the D, with its digits. In "ATX3DT123",
    // starting at 0, X3 is passed over, D stands at 4 and the result is 5, the position of the T.
    std::size_t i = at + 2;
    auto digits = [&] {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    };
    while (i < text.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        if (c == ' ') {
            ++i;
        } else if (c == 'D') {
            return i + 1;
        } else if (c == 'S') { // S-register: S7=60, S0?
            ++i;
            digits();
            if (i < text.size() && (text[i] == '=' || text[i] == '?')) ++i;
            digits();
        } else if (c == '&' || c == '\\' || c == '%') {
            // Commands such as &F0 or \N3 have two characters before their digits. The step may go
            // past the end of the text; digits and the loop both compare i with the size, so the
            // search then ends with npos.
            i += 2;
            digits();
        } else if (c >= 'A' && c <= 'Z') {
            ++i;
            digits();
        } else {
            // A line feed, a quote or another foreign character ends the command line, so a D on a
            // later line is not taken for its dial command.
            return std::string::npos;
        }
    }
    return std::string::npos;
}

} // namespace

// Tries each "AT" in turn until one yields a number, since the two letters also occur inside
// ordinary words. "ATDT*99#" gives "*99#"; with the telephone "555 0100", "ATDT\T" gives
// "5550100". The result is empty when nothing is dialled.
std::string DialledNumberIn(const std::string& text, const std::string& telephone) {
    const std::string kept = WithoutComments(text);
    for (std::size_t at = FindNoCase(kept, "AT", 0); at != std::string::npos;
         at = FindNoCase(kept, "AT", at + 1)) {
        std::size_t i = DialCommandAfter(kept, at);
        if (i == std::string::npos) continue;
        // T and P choose tone or pulse dialling and are no part of the number.
        if (i < kept.size() && std::strchr("TtPp", kept[i])) ++i;
        std::string number;
        for (; i < kept.size(); ++i) {
            const char c = kept[i];
            if (c == ' ') continue; // modems ignore spaces
            // \T is the place where chat inserts the telephone number given with its -T option.
            if (c == '\\' && i + 1 < kept.size() && kept[i + 1] == 'T') {
                for (char t : telephone)
                    if (t != ' ') number += t;
                ++i;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || std::strchr("*#,+-Ww", c)) {
                number += c;
            } else {
                break;
            }
        }
        if (!number.empty()) return number;
    }
    return {};
}

// The watch is built from settings_, because the parameter has already been moved from. settings_
// must therefore be declared ahead of runWatch_ in the class.
PppdRemoteAccess::PppdRemoteAccess(PppdSettings settings)
    : settings_(std::move(settings)), runWatch_(settings_.runDir, ".pid", settings_.watchRunDir) {}

int64_t PppdRemoteAccess::Now() const {
    // The settings may supply a clock of their own. The default is a steady one, so setting the
    // system time neither ends an idle link early nor keeps it too long.
    if (settings_.nowMs) return settings_.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Serves as the test for a pppd as well: a stat file that cannot be read, or another program name
// in it, gives no start time.
std::optional<unsigned long long> PppdRemoteAccess::StartTimeOf(pid_t pid) const {
    std::string stat;
    if (!ReadShortFile(settings_.procDir + "/" + std::to_string(pid) + "/stat", kStatLimit, stat))
        return std::nullopt;
    const std::size_t open = stat.find('(');
    // The last ")" is sought, since a program name may itself contain blanks and parentheses.
    // Counting fields from the start of the line would go wrong with such a name.
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    if (stat.substr(open + 1, close - open - 1) != "pppd") return std::nullopt;
    // Field 22 of the stat line is the start time; the fields after ")" begin at 3.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t at = close + 1;
    for (int n = 3;; ++n) {
        while (at < stat.size() && isSpace(stat[at])) ++at;
        if (at == stat.size()) return std::nullopt;
        const std::size_t begin = at;
        while (at < stat.size() && !isSpace(stat[at])) ++at;
        if (n == 22) return ParseUnsigned(stat.substr(begin, at - begin));
    }
}

PppdRemoteAccess::Link PppdRemoteAccess::NewLink() {
    Link link;
    link.handle = nextHandle_++;
    // Zero is left out when the counter wraps round.
    if (nextHandle_ == 0) nextHandle_ = 1;
    return link;
}

std::optional<PppdRemoteAccess::Process> PppdRemoteAccess::Discover(pid_t pid) const {
    // Only a pppd of root's or of this user's is a call: a stale pid file
    // whose number another user's process named pppd has taken is none.
    struct stat owner {};
    if (::lstat((settings_.procDir + "/" + std::to_string(pid)).c_str(), &owner) != 0 ||
        (owner.st_uid != 0 && owner.st_uid != ::geteuid()))
        return std::nullopt;
    const std::optional<unsigned long long> startTime = StartTimeOf(pid);
    if (!startTime) return std::nullopt;
    Process p;
    p.pid = pid;
    p.startTime = *startTime;

    std::string cmdline;
    ReadShortFile(settings_.procDir + "/" + std::to_string(pid) + "/cmdline", kCmdlineLimit,
                  cmdline);
    std::vector<std::string> args;
    // The kernel ends each argument with a NUL byte, so a command line of "pppd", "call" and
    // "office" gives three words. Splitting at the NUL keeps blanks within an argument, and an
    // empty argument keeps its place.
    for (std::size_t pos = 0; pos < cmdline.size();) {
        std::size_t end = cmdline.find('\0', pos);
        if (end == std::string::npos) end = cmdline.size();
        args.push_back(cmdline.substr(pos, end - pos));
        pos = end + 1;
    }
    Options options;
    // The command line must be read first: Read keeps the first value it meets, and the peer name
    // found here decides which file is read next.
    options.Read(args, 1);
    // Tested before the files are read, so it is the plugin on the command line that counts here.
    if (settings_.skipNetworkManagerPppd &&
        options.plugin.find("nm-pppd-plugin") != std::string::npos)
        return std::nullopt;
    // The peer file and the global options may name the device, the plugin
    // and the mode.
    std::string text;
    if (IsPlainName(options.peer) &&
        ReadShortFile(settings_.pppDir + "/peers/" + options.peer, kOptionsLimit, text))
        options.Read(Words(WithoutComments(text)), 0);
    if (ReadShortFile(settings_.pppDir + "/options", kOptionsLimit, text))
        options.Read(Words(WithoutComments(text)), 0);

    // The peer name given with call comes before the link name. If both are empty, Refresh fills
    // the name in from the pid file.
    p.entryName = !options.peer.empty() ? options.peer : options.link;
    if (!options.plugin.empty()) {
        p.deviceType = PluginKind(options.plugin);
        std::string device = options.nic;
        // PPPoE takes its Ethernet interface as a bare word ("eth0").
        for (std::size_t i = 0; device.empty() && i < options.bare.size(); ++i) {
            const std::string& word = options.bare[i];
            struct stat st {};
            // A bare word is the device if such an interface exists now or if it at least looks
            // like one, as the adapter may be absent at the moment. Names beginning with ppp are
            // passed over, being those of PPP interfaces and not of the device beneath.
            if (IsPlainName(word) && word.rfind("ppp", 0) != 0 &&
                (::lstat((settings_.netDir + "/" + word).c_str(), &st) == 0 ||
                 LooksLikeInterface(word)))
                device = word;
        }
        p.deviceName = !device.empty() ? device : options.tty;
    } else {
        p.deviceType = "modem";
        p.deviceName = options.tty;
    }
    // ifname or unit settles the interface for as long as the process runs; "unit 3" gives ppp3.
    // Such a name is neither replaced from the pid files in Refresh nor cleared in EndLink.
    if (!options.ifname.empty())
        p.fixedInterface = options.ifname;
    else if (!options.unit.empty())
        p.fixedInterface = "ppp" + options.unit;
    p.interfaceName = p.fixedInterface;
    p.demand = options.demand && !options.noDemand;
    // The seconds are capped before the multiplication, which keeps the product within 64 bits.
    // "idle 600" gives 600000 ms.
    p.idleMs =
        options.idleSeconds
            ? static_cast<int64_t>(std::min<long long>(*options.idleSeconds, 1'000'000'000)) * 1000
            : kDemandSilenceMs;
    return p;
}

// The pid alone proves nothing, as the kernel hands numbers out again. A process that took over
// the number has another start time.
bool PppdRemoteAccess::StillRunning(const Process& process) const {
    const std::optional<unsigned long long> startTime = StartTimeOf(process.pid);
    return startTime && *startTime == process.startTime;
}

std::optional<Instant> PppdRemoteAccess::StartInstantOf(const Process& process) const {
    // The boot time is the "btime" line of the kernel's stat file.
    std::string stat;
    if (!ReadShortFile(settings_.procDir + "/stat", kCmdlineLimit, stat)) return std::nullopt;
    std::optional<unsigned long long> bootSeconds;
    for (const std::string& line : Lines(stat))
        if (line.rfind("btime ", 0) == 0) bootSeconds = ParseUnsigned(Trim(line.substr(6)));
    const long ticks = sysconf(_SC_CLK_TCK);
    // With both numbers held to 2 to the power of 40, their sum cannot overflow the signed type
    // used below.
    if (!bootSeconds || ticks <= 0 || *bootSeconds > (1ULL << 40)) return std::nullopt;
    // The start time is counted in clock ticks since boot. With 100 ticks a second, a boot at
    // 1700000000 and a start time of 12345, the process began 123 seconds after boot, at
    // 1700000123.
    const unsigned long long afterBoot = process.startTime / static_cast<unsigned long long>(ticks);
    if (afterBoot > (1ULL << 40)) return std::nullopt;
    return Instant{static_cast<long long>(*bootSeconds + afterBoot)};
}

PppdRemoteAccess::Interface PppdRemoteAccess::ReadInterface(const std::string& name,
                                                            bool withCounters) const {
    // A readable flags file is what makes an interface present. An index or a counter that does
    // not parse becomes 0, and EndLink and Advance treat an index of 0 as unknown.
    Interface i;
    if (!IsPlainName(name)) return i;
    const std::string dir = settings_.netDir + "/" + name + "/";
    std::string text;
    if (!ReadShortFile(dir + "flags", kSysFileLimit, text)) return i;
    i.present = true;
    // The kernel writes the flags in hexadecimal. The lowest bit tells whether the interface is
    // up: it is set in 0x1003 and clear in 0x1002.
    const std::optional<unsigned long long> flags = ParseUnsigned(Trim(text), 16);
    i.up = flags && (*flags & kInterfaceUp);
    if (ReadShortFile(dir + "ifindex", kSysFileLimit, text))
        i.index = ParseUnsigned(Trim(text)).value_or(0);
    if (withCounters) {
        if (ReadShortFile(dir + "statistics/rx_packets", kSysFileLimit, text))
            i.received = ParseUnsigned(Trim(text)).value_or(0);
        if (ReadShortFile(dir + "statistics/tx_packets", kSysFileLimit, text))
            i.sent = ParseUnsigned(Trim(text)).value_or(0);
    }
    return i;
}

// Moves the current link, with its handle, to the ended slot and puts a new link in its place. now
// must be the reading that showed the end, since the new link takes its starting point from it.
void PppdRemoteAccess::EndLink(Process& process, const Interface& now) {
    Link ended = process.link;
    ended.phase = Phase::Ended;
    // Both marks start out unset. The ended link stays until a caller has seen it in a list or a
    // status, and the next Refresh then releases it.
    ended.listed = false;
    ended.reported = false;
    process.ended = ended; // an older ended link is released with it
    Link next = NewLink();
    if (process.demand) {
        // The new link goes on from the present counters, so packets of the old link are not taken
        // for fresh traffic.
        next.haveCounters = now.present;
        next.received = now.received;
        next.sent = now.sent;
    } else if (now.present && (now.index == 0 || now.index == ended.interfaceIndex)) {
        // The link's interface is still there, down: the next link waits
        // for a fresh one.
        next.waitForFreshInterface = true;
        // Remembers which interface to ignore. If the old one had index 7, the new link does not
        // attach to index 7 again; Advance ends the wait when that interface is gone or another
        // index appears.
        next.staleIndex = now.index;
    }
    process.link = next;
    // The next link may use another unit: learnt again from the pid files.
    if (process.fixedInterface.empty() && !now.present) process.interfaceName.clear();
}

// Moves the link on by what its interface shows at this moment. A demand link is judged by its
// packet counters, since its interface stays up while nobody is connected; another link by the
// presence, the up flag and the index of its interface.
void PppdRemoteAccess::Advance(Process& process) {
    // This is a reference, so after EndLink it means the new link. The branches below leave it
    // alone once they have ended a link.
    Link& link = process.link;
    const Interface now = process.interfaceName.empty()
                              ? Interface{}
                              : ReadInterface(process.interfaceName, process.demand);
    if (process.demand) {
        // Up while idle: a link is up from the moment the peer delivers
        // packets until no packet has moved for pppd's idle time.
        if (!now.present || !now.up) {
            // A link that is not connected gives up its counters here, since an interface that
            // comes back may count from zero. The next reading is then a new base and not traffic.
            if (link.phase == Phase::Connected)
                EndLink(process, now);
            else
                link.haveCounters = false;
            return;
        }
        // The first reading only sets the base. From 10 received and 5 sent, a reading of 10 and 8
        // counts as moved but not as received. That does not connect the link, because outgoing
        // packets may be no more than what sets off the dialling.
        const bool received = link.haveCounters && now.received != link.received;
        const bool moved = received || (link.haveCounters && now.sent != link.sent);
        link.haveCounters = true;
        link.received = now.received;
        link.sent = now.sent;
        // Traffic in either direction keeps a connected link alive. With an idle time of 600000 ms
        // and the last traffic seen at 1000000, the link ends at the first check from 1600000 on.
        if (link.phase == Phase::Connected) {
            if (moved)
                link.lastTrafficMs = Now();
            else if (Now() - link.lastTrafficMs >= process.idleMs)
                EndLink(process, now);
        } else if (received) {
            link.phase = Phase::Connected;
            link.interfaceIndex = now.index;
            link.lastTrafficMs = Now();
        }
        return;
    }
    if (link.phase == Phase::Dialling) {
        // With a stale index of 7, a reading of 7 or of the unknown 0 keeps the link waiting,
        // while 9 or a missing interface ends the wait.
        if (link.waitForFreshInterface &&
            (!now.present || (now.index != 0 && now.index != link.staleIndex)))
            link.waitForFreshInterface = false;
        if (now.present && !link.waitForFreshInterface) {
            // An interface that exists but is not up yet gives DeviceConnected; a later pass turns
            // that into Connected.
            link.phase = now.up ? Phase::Connected : Phase::DeviceConnected;
            link.interfaceIndex = now.index;
        }
        return;
    }
    // The same name with another index means that the interface was removed and made again between
    // two passes. The old link is over, though the name never seemed to go away.
    const bool replaced = now.present && now.index != 0 && link.interfaceIndex != 0 &&
                          now.index != link.interfaceIndex;
    // A down interface ends the link only if it had been connected. In DeviceConnected it is still
    // on its way up.
    if (!now.present || replaced || (link.phase == Phase::Connected && !now.up))
        EndLink(process, now);
    else if (now.up)
        link.phase = Phase::Connected;
}

bool PppdRemoteAccess::PidFilesUnchanged(const PathStamp& runStamp) const {
    // The folder's own stamp shows files added or removed; the stamps of the single files,
    // compared below, show those rewritten in place.
    if (!UnchangedSince(runStamp_, runStamp)) return false;
    for (const auto& [name, stamp] : pidStamps_)
        if (!UnchangedSince(stamp, StampPath(settings_.runDir + "/" + name))) return false;
    return true;
}

// The order of steps matters. Dead processes go first, so that a reused pid is discovered afresh;
// ended links already seen go next, before Advance can fill the slot again; and the pid files are
// read before Advance, which needs the interface names.
void PppdRemoteAccess::Refresh() {
    // Ended processes are released; a pid now used by another process is a new one.
    std::erase_if(processes_, [&](const Process& p) { return !StillRunning(p); });
    // An ended link thus appears in one successful enumeration, and its handle lasts no longer
    // than until the next one.
    for (Process& p : processes_)
        if (p.ended && (p.ended->listed || p.ended->reported)) p.ended.reset();

    // The pid files are read again only when the run directory or one of
    // them has changed, or a pppd still has to name its interface. The
    // directory's watch tells; without one, its stamp and theirs.
    const FolderChange change = runWatch_.Check();
    // Taken before the pid files are read, so that a change during the reading differs from it at
    // the next call.
    const PathStamp runStamp =
        change == FolderChange::Unchanged ? runStamp_ : StampPath(settings_.runDir);
    const bool unchanged = change == FolderChange::Unchanged ||
                           (change == FolderChange::Unknown && PidFilesUnchanged(runStamp));
    const bool allNamed = std::all_of(processes_.begin(), processes_.end(),
                                      [](const Process& p) { return !p.interfaceName.empty(); });
    if (!allNamed || !unchanged) {
        runStamp_ = runStamp;
        const std::map<pid_t, PidFileInfo> pidFiles =
            ReadPidFiles(settings_.runDir, settings_.netDir, pidStamps_);
        for (const auto& [pid, info] : pidFiles) {
            auto it = std::find_if(processes_.begin(), processes_.end(),
                                   [pid = pid](const Process& p) { return p.pid == pid; });
            if (it == processes_.end()) {
                std::optional<Process> found = Discover(pid);
                if (!found) continue; // stale pid file
                found->link = NewLink();
                processes_.push_back(std::move(*found));
                // The search had stopped at the end of the list. Pointing to the new element lets
                // the lines below fill in new and known processes alike.
                it = processes_.end() - 1;
            }
            if (it->fixedInterface.empty() && !info.interfaceName.empty())
                it->interfaceName = info.interfaceName;
            it->pidFileSeconds = info.modifiedSeconds;
            // Once set, the name is kept, so a connection does not change its name when a later
            // link uses another interface.
            if (it->entryName.empty())
                it->entryName = !info.linkName.empty() ? info.linkName : it->interfaceName;
        }
    }
    for (Process& p : processes_) Advance(p);
}

// The number of records is stored before the size is tested, so a caller with too small a buffer
// learns how many it needs. In that case nothing is written and no ended link is marked as listed,
// which keeps it for the next call. A process with an ended link gives two records, the ended one
// first.
uint32_t PppdRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                           std::size_t& count) {
    Refresh();
    count = 0;
    for (const Process& p : processes_) count += p.ended ? 2 : 1;
    if (count > buffer.size()) return remote_error::kBufferTooSmall;
    std::size_t i = 0;
    for (Process& p : processes_) {
        auto record = [&](RemoteHandle handle) {
            buffer[i++] = {handle, p.entryName.substr(0, kMaxEntryName),
                           p.deviceType.substr(0, kMaxDeviceType),
                           p.deviceName.substr(0, kMaxDeviceName)};
        };
        if (p.ended) {
            record(p.ended->handle);
            p.ended->listed = true;
        }
        record(p.link.handle);
    }
    return remote_error::kSuccess;
}

// Finds a process by its current or its ended handle. The pointer leads into processes_, so it
// must not be kept across a Refresh, which may remove or add elements.
PppdRemoteAccess::Process* PppdRemoteAccess::ProcessOf(RemoteHandle handle) {
    for (Process& p : processes_)
        if (p.link.handle == handle || (p.ended && p.ended->handle == handle)) return &p;
    return nullptr;
}

// Answers from what the last Refresh found and reads no files. An ended link is reported as
// disconnected once; asking again releases it and gives the same error as an unknown handle.
uint32_t PppdRemoteAccess::GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) {
    Process* p = ProcessOf(handle);
    if (!p) return remote_error::kInvalidHandle;
    if (p->ended && p->ended->handle == handle) {
        if (p->ended->reported) {
            p->ended.reset();
            return remote_error::kInvalidHandle;
        }
        p->ended->reported = true;
        status.state = remote_state::kDisconnected;
    } else {
        switch (p->link.phase) {
        case Phase::Dialling: status.state = remote_state::kConnectDevice; break;
        case Phase::DeviceConnected: status.state = remote_state::kDeviceConnected; break;
        case Phase::Connected: status.state = remote_state::kConnected; break;
        case Phase::Ended: status.state = remote_state::kDisconnected; break;
        }
    }
    status.error = 0;
    status.deviceType = p->deviceType;
    status.deviceName = p->deviceName;
    return remote_error::kSuccess;
}

// Needs no running pppd, just the peer file. The number is sought in the chat script, then in the
// words of the connect option and last in the whole peer file. An entry in which none is found
// still succeeds, with an empty number.
uint32_t PppdRemoteAccess::GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) {
    if (!IsPlainName(entryName)) return remote_error::kCannotFindEntry;
    std::string options;
    if (!ReadShortFile(settings_.pppDir + "/peers/" + entryName, kOptionsLimit, options))
        return remote_error::kCannotFindEntry;
    entry = PhonebookEntry{};
    const std::vector<std::string> words = Words(WithoutComments(options));
    std::string number, telephone;
    // The chat run by the connect option: its script, else its own words.
    for (std::size_t i = 0; i + 1 < words.size() && number.empty(); ++i) {
        if (words[i] != "connect") continue;
        const std::string& command = words[++i];
        // The command is a single quoted word in the peer file, so it is split once more. "chat -T
        // 5550100 -f dial.chat" gives the telephone 5550100 and the script dial.chat.
        const std::vector<std::string> chat = Words(command);
        std::string script;
        for (std::size_t j = 0; j + 1 < chat.size(); ++j) {
            if (chat[j] == "-T") telephone = chat[j + 1];
            if (chat[j] == "-f") script = chat[j + 1];
        }
        // A script name containing ".." is not opened. An absolute path is placed below fileRoot,
        // and a relative one is looked up in the pppd folder.
        if (!script.empty() && script.find("..") == std::string::npos) {
            const std::string path =
                script[0] == '/' ? settings_.fileRoot + script : settings_.pppDir + "/" + script;
            std::string text;
            if (ReadShortFile(path, kOptionsLimit, text)) number = DialledNumberIn(text, telephone);
        }
        if (number.empty()) number = DialledNumberIn(command, telephone);
    }
    if (number.empty()) number = DialledNumberIn(options, telephone);
    entry.localPhoneNumber = number;
    return remote_error::kSuccess;
}

uint32_t PppdRemoteAccess::GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) {
    const Process* p = ProcessOf(handle);
    if (!p) return remote_error::kInvalidHandle;
    const Link& link = p->ended && p->ended->handle == handle ? *p->ended : p->link;
    origin = ConnectionOrigin{};
    // The interface index sets apart successive links of one pppd that use different interfaces.
    // Pid 812 with start time 12345 and index 7 gives "pppd:812:12345:7".
    origin.identity = "pppd:" + std::to_string(p->pid) + ":" + std::to_string(p->startTime) + ":" +
                      std::to_string(link.interfaceIndex);
    // A redial under "persist" makes a new pid file for its unit: the later
    // time is this link's.
    origin.upSince = StartInstantOf(*p);
    // With a process start at 1700000123 and a pid file from 1700000500, the second is taken. The
    // pid file also serves when the start of the process cannot be worked out.
    if (p->pidFileSeconds > 0 && (!origin.upSince || p->pidFileSeconds > origin.upSince->seconds))
        origin.upSince = Instant{p->pidFileSeconds};
    return remote_error::kSuccess;
}

uint32_t PppdRemoteAccess::HangUp(RemoteHandle handle) {
    Process* p = ProcessOf(handle);
    // Looked up afresh before the signal, because the pid may have passed to another process since
    // the last Refresh.
    if (!p || !StillRunning(*p)) return remote_error::kInvalidHandle;
    const auto send = settings_.sendSignal ? settings_.sendSignal
                                           : [](pid_t pid, int sig) { return ::kill(pid, sig); };
    // SIGTERM makes pppd close the link and exit. Success here means that the signal was sent; the
    // process leaves the list at a Refresh after it has gone.
    return send(p->pid, SIGTERM) == 0 ? remote_error::kSuccess : remote_error::kGeneralFailure;
}

} // namespace tollwick
