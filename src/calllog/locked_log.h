#pragma once
// The log file held open for writing under an exclusive flock. Internal to
// the call log.

#include <string>
#include <string_view>

#include "calllog/record_format.h"

namespace tollwick {

class LockedLog {
public:
    LockedLog() = default;
    ~LockedLog();
    LockedLog(const LockedLog&) = delete;
    LockedLog& operator=(const LockedLog&) = delete;

    // Opens (creating when asked) and locks the file that is at the path once
    // the lock is held.
    bool open(const std::string& path, bool create);
    bool readAll(std::string& bytes);
    // Moves the bytes after the last whole record to "<log>.damaged" and cuts
    // them off; nothing to do when the walk found the log whole.
    bool cutTornTail(std::string_view bytes, const LogWalk& walk);

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

} // namespace tollwick
