#include "platform/instance_lock.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

// A mutex of the session named after the lock's path: the path is the user's
// own, so one mutex per user and session, as the lock file is on POSIX.
std::wstring MutexName(const std::string& path) {
    std::wstring name = L"Local\\Tollwick.";
    for (const wchar_t c : win::Wide(path)) name += (c == L'\\' || c == L'/') ? L'|' : c;
    if (name.size() > MAX_PATH) {
        // Too long for a name: the path's hash stands for it.
        const std::wstring wide = win::Wide(path);
        unsigned long long hash = 1469598103934665603ULL;
        for (const wchar_t c : wide) hash = (hash ^ static_cast<unsigned>(c)) * 1099511628211ULL;
        name = L"Local\\Tollwick." + std::to_wstring(hash);
    }
    return name;
}

} // namespace

InstanceLock::Result InstanceLock::acquireAt(const std::string& path) {
    // Only holders keep a handle, so a mutex that exists is held; the system
    // removes it with its holder's last handle, also when the holder dies.
    // (Waiting on it would not do: a mutex is its owning thread's again and
    // again.)
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, MutexName(path).c_str());
    if (!mutex)
        return GetLastError() == ERROR_ACCESS_DENIED ? Result::HeldElsewhere : Result::Unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Result::HeldElsewhere;
    }
    lock_ = reinterpret_cast<NativeHandle>(mutex);
    return Result::Acquired;
}

void InstanceLock::release() {
    if (lock_ != kNoHandle) {
        const HANDLE mutex = reinterpret_cast<HANDLE>(lock_);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        lock_ = kNoHandle;
    }
}

} // namespace tollwick
