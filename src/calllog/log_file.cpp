#include "calllog/log_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calllog/locked_log.h"
#include "calllog/record_format.h"
#include "platform/paths.h"

namespace tollwick {
namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

bool appendToFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    ok = ok && ::fdatasync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok && errno == 0) errno = saved;
    return ok;
}

} // namespace

LockedLog::~LockedLog() {
    if (fd_ >= 0) ::close(fd_); // drops the lock
}

bool LockedLog::open(const std::string& path, bool create) {
    path_ = path;
    for (;;) {
        const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
        const int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) {
            error_ = errnoText("cannot open " + path);
            return false;
        }
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error_ = errnoText("cannot lock " + path);
            ::close(fd);
            return false;
        }
        // A rewrite may have renamed a new file over the one we waited on.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
}

bool LockedLog::readAll(std::string& bytes) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errnoText("cannot read " + path_);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = errnoText("cannot read " + path_);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool LockedLog::cutTornTail(std::string_view bytes, const LogWalk& walk) {
    if (walk.whole) return true;
    const std::string damaged = path_ + kDamagedSuffix;
    // The torn bytes are kept before they leave the log.
    if (!appendToFile(damaged, bytes.substr(walk.wholeBytes))) {
        error_ = errnoText("cannot save the damaged tail to " + damaged);
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(walk.wholeBytes)) != 0 || ::fdatasync(fd_) != 0) {
        error_ = errnoText("cannot cut the damaged tail off " + path_);
        return false;
    }
    return true;
}

std::string DefaultLogPath() { return AppDataDir() + "/" + kLogFileName; }

LogReadResult ReadCallLog(const std::string& path, std::vector<CallRecord>& records) {
    records.clear();
    LogReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? LogReadResult::Status::Missing
                                        : LogReadResult::Status::Unreadable;
        if (errno != ENOENT) result.message = errnoText("cannot open " + path);
        return result;
    }
    std::string bytes;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            else if (n == 0) break;
            else got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    if (!ok) {
        result.status = LogReadResult::Status::Unreadable;
        result.message = errnoText("cannot read " + path);
        ::close(fd);
        return result;
    }
    ::close(fd);
    const LogWalk walk = WalkLog(bytes, &records);
    result.records = walk.records;
    if (!walk.whole) {
        result.status = LogReadResult::Status::Damaged;
        result.damageOffset = walk.wholeBytes;
        result.message = "damaged at byte " + std::to_string(walk.wholeBytes) + ": " + walk.problem;
    }
    return result;
}

RepairResult RepairCallLog(const std::string& path) {
    RepairResult result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        result.ok = true; // nothing to repair
        return result;
    }
    LockedLog log;
    std::string bytes;
    if (!log.open(path, false) || !log.readAll(bytes)) {
        result.message = log.error();
        return result;
    }
    const LogWalk walk = WalkLog(bytes, nullptr);
    result.keptRecords = walk.records;
    result.keptBytes = walk.wholeBytes;
    if (!log.cutTornTail(bytes, walk)) {
        result.message = log.error();
        return result;
    }
    result.movedBytes = bytes.size() - walk.wholeBytes;
    result.ok = true;
    return result;
}

AppendResult AppendCallRecord(const std::string& path, const CallRecord& record) {
    AppendResult result;
    if (!EnsureDirectory(DirectoryOf(path), 0700)) {
        result.message = errnoText("cannot create the folder of " + path);
        return result;
    }
    LockedLog log;
    std::string bytes;
    if (!log.open(path, true) || !log.readAll(bytes)) {
        result.message = log.error();
        return result;
    }
    const LogWalk walk = WalkLog(bytes, nullptr);
    if (!log.cutTornTail(bytes, walk)) {
        result.message = log.error();
        return result;
    }
    result.movedBytes = bytes.size() - walk.wholeBytes;
    const off_t end = static_cast<off_t>(walk.wholeBytes);
    if (!writeAllAt(log.fd(), EncodeRecord(record), end) || ::fdatasync(log.fd()) != 0) {
        result.message = errnoText("cannot write to " + path);
        // Leave no part of the record behind: a retry must not find torn bytes.
        if (::ftruncate(log.fd(), end) == 0) ::fdatasync(log.fd());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tollwick
