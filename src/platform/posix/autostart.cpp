#include "platform/autostart.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "platform/owned_file.h"
#include "platform/paths.h"

namespace tollwick {
namespace {

// An entry of ours is a few hundred bytes; a larger file there is not one.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// The reason alone ("a FIFO", "No space left on device"), as the Settings
// dialog shows it.
std::string reasonOf(const OwnedFileResult& result) {
    for (const char* after : {"left alone: ", ": "}) {
        const auto at = result.error.rfind(after);
        if (at != std::string::npos) return result.error.substr(at + std::strlen(after));
    }
    return result.error;
}

// The string-value escapes of a desktop entry; false for control characters
// other than newline, tab and carriage return.
bool escapeStringValue(std::string_view text, std::string& out) {
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
            out += c;
        }
    }
    return true;
}

} // namespace

std::string AutostartDir() { return ConfigHome() + "/autostart"; }

std::string AutostartEntryPath() { return AutostartDir() + "/" + kAutostartFileName; }

std::string RunningExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink neither terminates the text nor tells of truncation, so a result that fills the
    // buffer is treated as unknown rather than used as a shortened path.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

// Two layers are applied, Exec quoting first and string escapes second, because a reader removes
// them in the reverse order. So a$b becomes "a\$b" and then "a\\$b", and one backslash ends up as
// four. A percent sign is doubled because Exec would take it for a field code.
std::string QuoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    std::string escaped;
    if (!escapeStringValue(quoted, escaped)) return {};
    return escaped;
}

std::string AutostartEntryText(const std::string& executable, const std::string& entryPath) {
    const std::string exec = QuoteExecArgument(executable);
    std::string comment;
    if (exec.empty() || !escapeStringValue(entryPath, comment)) return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tollwick\n"
           "Comment=" +
           comment +
           "\n"
           "Exec=" +
           exec +
           " /Embedding\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartResult CreateAutostartEntry(const std::string& executable, const std::string& entryPath) {
    if (executable.empty()) return {false, "the program's own path is unknown"};
    const std::string text = AutostartEntryText(executable, entryPath);
    if (text.empty()) return {false, "the program's path has characters an entry cannot hold"};
    if (!EnsureDirectory(DirectoryOf(entryPath), 0700))
        return {false, std::strerror(errno ? errno : ENOTDIR)};
    // Never written through a link or into a FIFO; what is not a file of
    // ours there is left alone.
    const OwnedFileResult written = WriteOwnedFile(entryPath, text, 0644, kMaxEntryBytes);
    if (!written.ok()) return {false, reasonOf(written)};
    return {true, {}};
}

AutostartResult DeleteAutostartEntry(const std::string& entryPath) {
    const OwnedFileResult removed = RemoveOwnedFile(entryPath, kMaxEntryBytes);
    if (removed.status == OwnedFileStatus::Missing) return {false, std::strerror(ENOENT)};
    if (!removed.ok()) return {false, reasonOf(removed)};
    return {true, {}};
}

} // namespace tollwick
