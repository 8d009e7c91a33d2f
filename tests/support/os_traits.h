#pragma once
// What the system under test has. Windows (and Wine) keeps no POSIX file
// modes, owners or devices such as /dev/full: checks of those run only where
// they exist, and a test that needs them is skipped with that reason.

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace tollwick::test {

#ifdef _WIN32
inline constexpr bool kPosixFileModes = false;
#define TOLLWICK_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "on Windows: " << (why)
#else
inline constexpr bool kPosixFileModes = true;
#define TOLLWICK_SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Whether the tests run as root, who may write anywhere (never on Windows).
inline bool RunAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Wine hands a folder's change notices over a moment after the change (its
// server reads them from inotify); POSIX, and Windows itself, have them at
// once.
inline void AwaitChangeNotices() {
#ifdef _WIN32
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
#endif
}

// Makes a symbolic link; false, with the system's reason, where it cannot
// (Windows grants it only with a privilege or in developer mode).
inline bool MakeSymlink(const std::string& target, const std::string& link, std::string& why) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    if (ec) why = "cannot make a symbolic link: " + ec.message();
    return !ec;
}

// Whether a path is a symbolic link (not followed).
inline bool IsSymlink(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

// The permission bits of a path (0 when it cannot be read).
inline unsigned ModeOf(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return 0;
    return static_cast<unsigned>(status.permissions()) & 0777u;
}

} // namespace tollwick::test
