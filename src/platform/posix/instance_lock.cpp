#include "platform/instance_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

// Rounds of replacing what stands at the path before giving up: another
// copy starting at the same moment may be making its file meanwhile.
constexpr int kAttempts = 8;

bool isOurFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Takes away what stands at the path so that a file of ours can be made
// there. False when it cannot (a folder with entries, no right to).
bool clearPath(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    // A file of ours is never taken away: another copy may hold its lock.
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return true;
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    if (rc == 0 || errno == ENOENT) return true;
    error = "cannot replace what stands at " + path + ": " + std::strerror(errno);
    return false;
}

} // namespace

InstanceLock::Result InstanceLock::acquireAt(const std::string& path) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Non-blocking and never through a link: a planted FIFO or link
        // neither stops nor misleads the open.
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                error_ = "cannot create " + path + ": " + std::strerror(errno);
                return Result::Unavailable;
            }
        }
        if (fd >= 0 && !isOurFile(fd)) {
            ::close(fd);
            fd = -1;
            errno = EPERM;
        }
        if (fd < 0) {
            if (errno == EEXIST) continue; // another copy made it first
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
                error_ = "cannot open " + path + ": " + std::strerror(errno);
                return Result::Unavailable;
            }
            if (!clearPath(path, error_)) return Result::Unavailable;
            continue;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK) return Result::HeldElsewhere;
            error_ = "cannot lock " + path + ": " + std::strerror(why);
            return Result::Unavailable;
        }
        // The lock must be on the file the path names now, not on one
        // taken away meanwhile.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock_ = fd;
            return Result::Acquired;
        }
        ::close(fd);
    }
    error_ = "what stands at " + path + " keeps changing";
    return Result::Unavailable;
}

void InstanceLock::release() {
    if (lock_ != kNoHandle) {
        ::close(static_cast<int>(lock_));
        lock_ = kNoHandle;
    }
}

} // namespace tollwick
