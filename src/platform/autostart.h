#pragma once
// Starting with the desktop: an entry that starts the running executable with
// /Embedding, so that it starts hidden in the tray. POSIX: an XDG autostart
// entry ($XDG_CONFIG_HOME/autostart/Tollwick.desktop) with an Exec line.
// Windows: the value "Tollwick" of the current user's Run key, its "path" the
// key's full name and the value's (HKEY_CURRENT_USER\...\Run\Tollwick), and
// its text the command line.

#include <string>
#include <string_view>

namespace tollwick {

inline constexpr const char* kAutostartFileName = "Tollwick.desktop";

// ConfigHome()/autostart and the entry's full path in it.
std::string AutostartDir();
std::string AutostartEntryPath();

// The full path of the running executable ("" when it cannot be told).
std::string RunningExecutablePath();

// One argument of an Exec line by the Desktop Entry rules: in double quotes,
// with ", `, $ and \ escaped, % doubled, then the string-value escapes
// (\\, \n, \t, \r) applied. Empty when the argument has a control character
// that no Exec line can carry.
std::string QuoteExecArgument(std::string_view argument);

// The entry's text for the executable; empty when the path cannot be quoted.
// The comment is the entry's own path, as shortcut descriptions are.
std::string AutostartEntryText(const std::string& executable, const std::string& entryPath);

struct AutostartResult {
    bool ok = false;
    std::string reason; // why it failed, for the user
};

// Writes the entry whole (temporary file and rename); its folder is created
// when missing.
AutostartResult CreateAutostartEntry(const std::string& executable, const std::string& entryPath);
// Removes the entry; a missing entry is a failure too.
AutostartResult DeleteAutostartEntry(const std::string& entryPath);

} // namespace tollwick
