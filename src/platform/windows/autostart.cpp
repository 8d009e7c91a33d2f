/*
 * Keeps the per-user registry value that starts the program at logon, and finds the program's own
 * path for it. An entry path is written as "HKEY_CURRENT_USER\<key>\<value>" and is split back
 * into key and value before the registry is touched. Creating an entry quotes the executable into
 * a command line first, so a path that cannot be quoted fails before a key is opened or made.
 * Failures come back as text in the result.
 */
#include "platform/autostart.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER\\";

// The key below HKEY_CURRENT_USER and the value an entry path names.
bool SplitEntryPath(const std::string& entryPath, std::wstring& key, std::wstring& value) {
    // Splits at the last backslash: "HKEY_CURRENT_USER\Software\A\B" gives key "Software\A" and
    // value "B". Another root, an empty key or an empty value is refused.
    if (entryPath.compare(0, kCurrentUser.size(), kCurrentUser) != 0) return false;
    const std::string rest = entryPath.substr(kCurrentUser.size());
    const auto slash = rest.find_last_of('\\');
    if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) return false;
    key = win::Wide(rest.substr(0, slash));
    value = win::Wide(rest.substr(slash + 1));
    return true;
}

std::string Failure(LSTATUS status) { return win::Reason(static_cast<DWORD>(status)); }

} // namespace

std::string AutostartDir() {
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}

std::string AutostartEntryPath() { return AutostartDir() + "\\Tollwick"; }

std::string RunningExecutablePath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut and reported as the full buffer size, so n equal to the size
    // is a failure too.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return win::Utf8(buffer);
}

// The rules by which programs split their command line: in double quotes,
// a quote escaped with a backslash, and backslashes before a quote doubled.
std::string QuoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        // Control characters make the whole result empty, which callers take as a refusal; an
        // empty argument still gives a pair of quotes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known: one before a letter stays
        // one, one before a quote becomes three (2 * 1 + 1).
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so a trailing backslash is doubled or it would escape that quote.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string AutostartEntryText(const std::string& executable, const std::string&) {
    const std::string command = QuoteExecArgument(executable);
    return command.empty() ? std::string() : command + " /Embedding";
}

AutostartResult CreateAutostartEntry(const std::string& executable, const std::string& entryPath) {
    if (executable.empty()) return {false, "the program's own path is unknown"};
    const std::string text = AutostartEntryText(executable, entryPath);
    if (text.empty()) return {false, "the program's path has characters an entry cannot hold"};
    std::wstring key, value;
    if (!SplitEntryPath(entryPath, key, value)) return {false, "not a key of the current user"};
    HKEY run = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &run, nullptr);
    if (status != ERROR_SUCCESS) return {false, Failure(status)};
    const std::wstring data = win::Wide(text);
    // The size is in bytes and counts the terminating null, as REG_SZ data requires.
    status =
        RegSetValueExW(run, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS) status = RegFlushKey(run);
    RegCloseKey(run);
    if (status != ERROR_SUCCESS) return {false, Failure(status)};
    return {true, {}};
}

AutostartResult DeleteAutostartEntry(const std::string& entryPath) {
    std::wstring key, value;
    if (!SplitEntryPath(entryPath, key, value)) return {false, "not a key of the current user"};
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str());
    if (status != ERROR_SUCCESS) return {false, Failure(status)};
    return {true, {}};
}

} // namespace tollwick
