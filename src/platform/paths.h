#pragma once
// Where Tollwick keeps its files, following the XDG base directories.

#include <string>

namespace tollwick {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataHome();
// A folder for locks and run-time state that only this user can reach:
// $XDG_RUNTIME_DIR when it is such a folder, else DataHome()/Tollwick/run,
// created mode 0700. Empty when neither can be used.
std::string PrivateRuntimeDir();
// Whether the path is a folder (not a link to one) that this user owns and
// that no one else may enter.
bool IsPrivateDirectory(const std::string& path);
// DataHome()/Tollwick: the call log and the printer settings live here.
std::string AppDataDir();

// Creates the directory and its missing parents; new levels get the mode.
// True when the directory exists afterwards.
bool EnsureDirectory(const std::string& path, unsigned mode = 0700);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);
// The last part of a path: all of it when it has no directory part.
std::string FileNameOf(const std::string& path);

} // namespace tollwick
