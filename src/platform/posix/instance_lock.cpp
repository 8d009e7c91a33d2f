/*
 * Keeps a second instance out by holding an exclusive flock on a file for as long as the object
 * has it open. The kernel drops the lock when the process ends, so a file left behind does not
 * count as held.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace tollwick {

InstanceLock::~InstanceLock() { release(); }

std::string InstanceLock::defaultPath() {
    const std::string dir = PrivateRuntimeDir();
    return dir.empty() ? std::string() : dir + "/Tollwick.lock";
}

InstanceLock::Result InstanceLock::acquire(const std::string& path) {
    // flock sets two opens of one file against each other even within a process, so an older lock
    // must go first.
    release();
    // Never follow a planted link and never use a file that another user owns.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Unavailable;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return Result::Unavailable;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

} // namespace tollwick
