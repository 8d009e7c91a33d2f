#pragma once
// The single-instance rule: an exclusive lock held for the life of the
// process, named by a per-user path: a flock on that file on POSIX, a named
// mutex of the session on Windows. The system drops it when the process dies,
// so a crash never blocks the next start.

#include <string>

#include "platform/native_handle.h"

namespace tollwick {

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this is the only running copy
        HeldElsewhere, // another copy holds the lock
        Unavailable,   // no lock could be taken: this copy cannot be sure it is alone
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tollwick.lock in the user's private runtime folder; empty when there
    // is none (acquire then gives Unavailable).
    static std::string defaultPath();

    // Takes the lock without waiting, on a regular file of this user's that
    // no link leads to. Whatever else stands at the path (a link, a FIFO, an
    // empty folder, another user's file) is replaced by a file made here; the
    // path's folder must be one only this user can enter. A lock already held
    // by this object is released first.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return lock_ != kNoHandle; }
    // Why the last acquire gave Unavailable.
    const std::string& error() const { return error_; }

private:
    // The system's own part of acquire, for a path that is not empty.
    Result acquireAt(const std::string& path);

    NativeHandle lock_ = kNoHandle;
    std::string error_;
};

} // namespace tollwick
