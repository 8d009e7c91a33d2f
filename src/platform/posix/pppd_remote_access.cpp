#include "platform/posix/pppd_remote_access.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sstream>

#include "platform/atomic_file.h"

namespace tollwick {
namespace {

constexpr unsigned kInterfaceUp = 0x1; // IFF_UP

bool ReadFile(const std::string& path, std::string& content) {
    return ReadWholeFile(path, content);
}

std::optional<unsigned long> ParseUnsigned(const std::string& text, int base = 10) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        unsigned long value = std::stoul(text, &used, base);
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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without comment lines.
std::string WithoutComments(const std::string& text) {
    std::string kept;
    for (const std::string& line : Lines(text)) {
        const std::string trimmed = Trim(line);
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
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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

// A peer or link name that names a file in peers/ and nothing else.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.size() <= kMaxEntryName;
}

bool IsTtyWord(const std::string& word) {
    return word.rfind("/dev/", 0) == 0 || word.rfind("tty", 0) == 0 || word.rfind("rfcomm", 0) == 0;
}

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

struct PidFileInfo {
    std::string interfaceName;
    std::string linkName;
};

// pid -> what the pid files in the run directory say about it.
std::map<pid_t, PidFileInfo> ReadPidFiles(const std::string& runDir) {
    std::map<pid_t, PidFileInfo> found;
    DIR* dir = opendir(runDir.c_str());
    if (!dir) return found;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.size() <= 7 || name.compare(0, 3, "ppp") != 0 ||
            name.compare(name.size() - 4, 4, ".pid") != 0)
            continue;
        const std::string middle = name.substr(3, name.size() - 7);
        const bool isLink = middle[0] == '-';
        if (!isLink && !ParseUnsigned(middle)) continue;
        std::string content;
        if (!ReadFile(runDir + "/" + name, content)) continue;
        const std::vector<std::string> lines = Lines(content);
        if (lines.empty()) continue;
        auto pid = ParseUnsigned(Trim(lines[0]));
        if (!pid || *pid == 0 || *pid > 0x7fffffff) continue;
        PidFileInfo& info = found[static_cast<pid_t>(*pid)];
        if (isLink) {
            info.linkName = middle.substr(1);
            if (lines.size() > 1 && !Trim(lines[1]).empty() && info.interfaceName.empty())
                info.interfaceName = Trim(lines[1]);
        } else {
            info.interfaceName = "ppp" + middle;
        }
    }
    return found;
}

} // namespace

std::string DialledNumberIn(const std::string& text) {
    const std::string kept = WithoutComments(text);
    std::string upper = kept;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (std::size_t at = upper.find("ATD"); at != std::string::npos;
         at = upper.find("ATD", at + 1)) {
        std::size_t i = at + 3;
        if (i < upper.size() && (upper[i] == 'T' || upper[i] == 'P')) ++i;
        std::string number;
        for (; i < kept.size(); ++i) {
            const char c = kept[i];
            if (std::isdigit(static_cast<unsigned char>(c)) || std::strchr("*#,+-Ww", c))
                number += c;
            else
                break;
        }
        // "\T" stands for the number given to chat with -T.
        if (number.empty() && i + 1 < kept.size() && kept[i] == '\\' && kept[i + 1] == 'T')
            return "\\T";
        if (!number.empty()) return number;
    }
    return {};
}

PppdRemoteAccess::PppdRemoteAccess(PppdSettings settings) : settings_(std::move(settings)) {}

std::optional<unsigned long long> PppdRemoteAccess::StartTimeOf(pid_t pid) const {
    std::string stat;
    if (!ReadFile(settings_.procDir + "/" + std::to_string(pid) + "/stat", stat))
        return std::nullopt;
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    if (stat.substr(open + 1, close - open - 1) != "pppd") return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    // Field 22 of the stat line is the start time; the fields after ")" begin at 3.
    for (int n = 3; rest >> field; ++n) {
        if (n == 22) {
            auto value = ParseUnsigned(field);
            if (!value) return std::nullopt;
            return *value;
        }
    }
    return std::nullopt;
}

std::optional<PppdRemoteAccess::Tracked> PppdRemoteAccess::Discover(pid_t pid) const {
    const std::optional<unsigned long long> startTime = StartTimeOf(pid);
    if (!startTime) return std::nullopt;
    const std::string procPid = settings_.procDir + "/" + std::to_string(pid);
    Tracked t;
    t.pid = pid;
    t.startTime = *startTime;

    std::string cmdline;
    ReadFile(procPid + "/cmdline", cmdline);
    std::vector<std::string> args;
    for (std::size_t pos = 0; pos < cmdline.size();) {
        std::size_t end = cmdline.find('\0', pos);
        if (end == std::string::npos) end = cmdline.size();
        args.push_back(cmdline.substr(pos, end - pos));
        pos = end + 1;
    }

    std::string peer, link, plugin, tty, nic;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "call" && hasValue)
            peer = args[++i];
        else if (a == "linkname" && hasValue)
            link = args[++i];
        else if (a == "plugin" && hasValue)
            plugin = args[++i];
        else if (a == "unit" && hasValue && ParseUnsigned(args[i + 1]))
            t.interfaceName = "ppp" + args[++i];
        else if (a == "ifname" && hasValue)
            t.interfaceName = args[++i];
        else if (a.rfind("nic-", 0) == 0)
            nic = a.substr(4);
        else if (i > 0 && tty.empty() && IsTtyWord(a))
            tty = a;
    }
    // The peer file may name the device and the plugin.
    if (IsPlainName(peer)) {
        std::string options;
        if (ReadFile(settings_.pppDir + "/peers/" + peer, options)) {
            const std::vector<std::string> words = Words(WithoutComments(options));
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (words[i] == "plugin" && i + 1 < words.size() && plugin.empty())
                    plugin = words[++i];
                else if (words[i] == "linkname" && i + 1 < words.size() && link.empty())
                    link = words[++i];
                else if (words[i].rfind("nic-", 0) == 0 && nic.empty())
                    nic = words[i].substr(4);
                else if (tty.empty() && IsTtyWord(words[i]))
                    tty = words[i];
            }
        }
    }
    t.entryName = !peer.empty() ? peer : link;
    if (!plugin.empty()) {
        t.deviceType = PluginKind(plugin);
        t.deviceName = !nic.empty() ? nic : tty;
    } else {
        t.deviceType = "modem";
        t.deviceName = tty;
    }
    return t;
}

bool PppdRemoteAccess::StillRunning(const Tracked& tracked) const {
    const std::optional<unsigned long long> startTime = StartTimeOf(tracked.pid);
    return startTime && *startTime == tracked.startTime;
}

void PppdRemoteAccess::Refresh() {
    const std::map<pid_t, PidFileInfo> pidFiles = ReadPidFiles(settings_.runDir);
    // Ended processes are released; a pid now used by another process is a new one.
    std::erase_if(tracked_, [&](const Tracked& t) { return !StillRunning(t); });
    for (const auto& entry : pidFiles) {
        const pid_t pid = entry.first;
        const PidFileInfo& info = entry.second;
        auto it = std::find_if(tracked_.begin(), tracked_.end(),
                               [pid](const Tracked& t) { return t.pid == pid; });
        if (it == tracked_.end()) {
            std::optional<Tracked> found = Discover(pid);
            if (!found) continue; // stale pid file
            tracked_.push_back(std::move(*found));
            it = tracked_.end() - 1;
        }
        if (!info.interfaceName.empty()) it->interfaceName = info.interfaceName;
        if (it->entryName.empty())
            it->entryName = !info.linkName.empty() ? info.linkName : it->interfaceName;
    }
}

int32_t PppdRemoteAccess::StateOf(Tracked& tracked) const {
    std::string flagsText;
    const bool present =
        IsPlainName(tracked.interfaceName) &&
        ReadFile(settings_.netDir + "/" + tracked.interfaceName + "/flags", flagsText);
    if (present) {
        auto flags = ParseUnsigned(Trim(flagsText), 16);
        if (flags && (*flags & kInterfaceUp)) {
            tracked.wasUp = true;
            return remote_state::kConnected;
        }
    }
    if (tracked.wasUp) return remote_state::kDisconnected;
    return present ? remote_state::kDeviceConnected : remote_state::kConnectDevice;
}

uint32_t PppdRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                           std::size_t& count) {
    Refresh();
    count = tracked_.size();
    if (tracked_.size() > buffer.size()) return remote_error::kBufferTooSmall;
    for (std::size_t i = 0; i < tracked_.size(); ++i) {
        const Tracked& t = tracked_[i];
        buffer[i] = {static_cast<RemoteHandle>(t.pid), t.entryName.substr(0, kMaxEntryName),
                     t.deviceType.substr(0, kMaxDeviceType),
                     t.deviceName.substr(0, kMaxDeviceName)};
    }
    return remote_error::kSuccess;
}

uint32_t PppdRemoteAccess::GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) {
        return static_cast<RemoteHandle>(t.pid) == handle;
    });
    if (it == tracked_.end()) return remote_error::kInvalidHandle;
    if (!StillRunning(*it)) {
        tracked_.erase(it);
        return remote_error::kInvalidHandle;
    }
    status.state = StateOf(*it);
    status.error = 0;
    status.deviceType = it->deviceType;
    status.deviceName = it->deviceName;
    return remote_error::kSuccess;
}

uint32_t PppdRemoteAccess::GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) {
    if (!IsPlainName(entryName)) return remote_error::kCannotFindEntry;
    std::string options;
    if (!ReadFile(settings_.pppDir + "/peers/" + entryName, options))
        return remote_error::kCannotFindEntry;
    entry = PhonebookEntry{};
    std::string number = DialledNumberIn(options);
    // Else the chat script named by the connect option.
    const std::vector<std::string> words = Words(WithoutComments(options));
    std::string chatNumber;
    for (std::size_t i = 0; i + 1 < words.size() && (number.empty() || number == "\\T"); ++i) {
        if (words[i] != "connect") continue;
        const std::vector<std::string> chat = Words(words[i + 1]);
        for (std::size_t j = 0; j + 1 < chat.size(); ++j) {
            if (chat[j] == "-T") chatNumber = chat[j + 1];
            if (chat[j] != "-f") continue;
            const std::string& script = chat[j + 1];
            const std::string path =
                script[0] == '/' ? settings_.fileRoot + script : settings_.pppDir + "/" + script;
            std::string text;
            if (script.find("..") == std::string::npos && ReadFile(path, text) && number.empty())
                number = DialledNumberIn(text);
        }
        if (number.empty()) number = DialledNumberIn(words[i + 1]);
    }
    if (number == "\\T") number = chatNumber;
    entry.localPhoneNumber = number;
    return remote_error::kSuccess;
}

uint32_t PppdRemoteAccess::HangUp(RemoteHandle handle) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) {
        return static_cast<RemoteHandle>(t.pid) == handle;
    });
    if (it == tracked_.end() || !StillRunning(*it)) return remote_error::kInvalidHandle;
    const auto send = settings_.sendSignal ? settings_.sendSignal
                                           : [](pid_t pid, int sig) { return ::kill(pid, sig); };
    return send(it->pid, SIGTERM) == 0 ? remote_error::kSuccess : remote_error::kGeneralFailure;
}

} // namespace tollwick
