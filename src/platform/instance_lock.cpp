#include "platform/instance_lock.h"

#include "platform/paths.h"

namespace tollwick {

InstanceLock::~InstanceLock() { release(); }

std::string InstanceLock::defaultPath() {
    const std::string dir = PrivateRuntimeDir();
    return dir.empty() ? std::string() : dir + "/Tollwick.lock";
}

InstanceLock::Result InstanceLock::acquire(const std::string& path) {
    release();
    error_.clear();
    if (path.empty()) {
        error_ = "there is no folder that only this user can enter for the lock";
        return Result::Unavailable;
    }
    return acquireAt(path);
}

} // namespace tollwick
