/*
 * Works out the folders for configuration, data and runtime files, and creates or checks folders
 * on request. XDG variables come first, then defaults below the home folder. The runtime folder
 * must pass a test of owner and mode before it is handed out; an empty string says there is none.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // Relative values are invalid by the XDG rules and are ignored.
    if (value && value[0] == '/') return value;
    return fallback;
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

} // namespace

std::string ConfigHome() { return envOr("XDG_CONFIG_HOME", homeDir() + "/.config"); }

std::string DataHome() { return envOr("XDG_DATA_HOME", homeDir() + "/.local/share"); }

// lstat keeps a link to a folder from passing, and the permission bits must be exactly 0700.
bool IsPrivateDirectory(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

std::string PrivateRuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateDirectory(runtime)) return runtime;
    const std::string own = AppDataDir() + "/run";
    if (!EnsureDirectory(own, 0700)) return {};
    struct stat st {};
    // A folder of our own left with a wider mode is narrowed; anything else is not used.
    if (lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 0777) != 0700)
        chmod(own.c_str(), 0700);
    // Tested once more, since the chmod may have failed or the path may not be a folder of this
    // user's.
    return IsPrivateDirectory(own) ? own : std::string();
}

std::string AppDataDir() { return DataHome() + "/Tollwick"; }

// Missing parents are made first, by recursion, with mode 0700; the given mode applies to the last
// folder. An existing folder is accepted with the mode it has.
bool EnsureDirectory(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = DirectoryOf(path);
    if (parent != path && parent != "." && !EnsureDirectory(parent, 0700)) return false;
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    // Another process may have made the folder since the stat above, which counts as success.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tollwick
