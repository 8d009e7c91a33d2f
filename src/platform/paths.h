#pragma once
// Where Tollwick keeps its files, following the XDG base directories.

#include <string>

namespace tollwick {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataHome();
// $XDG_RUNTIME_DIR when set, else the temporary directory ($TMPDIR or /tmp).
std::string RuntimeDir();
// DataHome()/Tollwick: the call log and the printer settings live here.
std::string AppDataDir();

// Creates the directory and its missing parents; new levels get the mode.
// True when the directory exists afterwards.
bool EnsureDirectory(const std::string& path, unsigned mode = 0700);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

} // namespace tollwick
