#pragma once
// The single-instance rule: an exclusive lock on a per-user file, held for the
// life of the process. The kernel drops it when the process dies, so a crash
// never blocks the next start.

#include <string>

namespace tollwick {

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this is the only running copy
        HeldElsewhere, // another copy holds the lock
        Unavailable,   // the lock file cannot be used; run without the guarantee
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tollwick.lock in the user's private runtime folder; empty when there
    // is none (acquire then gives Unavailable).
    static std::string defaultPath();

    // Takes the lock without waiting. A lock already held by this object is
    // released first.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace tollwick
