#include "platform/paths.h"

#include <cstdlib>

#include <shlobj.h>
#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

// A path from a drive's root: "C:/x", "//server/x" or "/x" (on the current drive).
bool IsAbsolute(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\')) return true;
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

std::string ForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string path;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &wide) == S_OK)
        path = ForwardSlashes(win::Utf8(wide));
    CoTaskMemFree(wide);
    return path;
}

// The XDG variables redirect the folders here too (tests, portable set-ups);
// a relative value is ignored as on POSIX.
std::string EnvOr(const char* name, REFKNOWNFOLDERID id) {
    const char* value = std::getenv(name);
    if (value && IsAbsolute(value)) return value;
    std::string folder = KnownFolder(id);
    if (!folder.empty()) return folder;
    if (const char* profile = std::getenv("USERPROFILE"); profile && *profile)
        return ForwardSlashes(profile);
    return "C:/";
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(win::Wide(path).c_str()); }

} // namespace

std::string ConfigHome() { return EnvOr("XDG_CONFIG_HOME", FOLDERID_RoamingAppData); }

std::string DataHome() { return EnvOr("XDG_DATA_HOME", FOLDERID_LocalAppData); }

// The user's own profile folders carry an access list for that user alone;
// a folder in them is private unless it is a link to elsewhere.
bool IsPrivateDirectory(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string PrivateRuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && IsAbsolute(runtime) && IsPrivateDirectory(runtime)) return runtime;
    const std::string own = AppDataDir() + "/run";
    if (!EnsureDirectory(own, 0700)) return {};
    return IsPrivateDirectory(own) ? own : std::string();
}

std::string AppDataDir() { return DataHome() + "/Tollwick"; }

bool EnsureDirectory(const std::string& path, unsigned) {
    if (path.empty()) return false;
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        win::SetErrnoFrom(ERROR_DIRECTORY);
        return false;
    }
    const std::string parent = DirectoryOf(path);
    if (parent != path && parent != "." && !EnsureDirectory(parent, 0700)) return false;
    if (CreateDirectoryW(win::Wide(path).c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    const DWORD now = Attributes(path);
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return true;
    win::SetErrnoFrom(error);
    return false;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
        return ".";
    }
    // The root of a drive ("C:/") or of the current drive ("/").
    if (slash == 0) return path.substr(0, 1);
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tollwick
