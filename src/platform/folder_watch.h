#pragma once
// Tells, at one cheap look, whether anything in a folder has changed since the
// last look: an entry added, removed or renamed, or a file in it written. The
// kernel's change notification is used; nothing is listed or stat-ed. Where a
// watch cannot be had (no notification, no folder yet) the answer is Unknown
// and the caller looks for itself; every look tries to set the watch again.
// A caller with an event loop may wait on the watch's handle instead, so that
// a look makes no system call while nothing has happened.

#include <memory>
#include <string>

#include "platform/native_handle.h"

namespace tollwick {

enum class FolderChange {
    Unchanged, // nothing happened in the folder since the last look
    Changed,   // something may have: read it again
    Unknown,   // not watched: the caller must find out another way
};

class FolderWatch {
public:
    // Only entries whose names end with suffix count (the folder itself
    // always does). Without notify the answer is always Unknown.
    explicit FolderWatch(std::string path, std::string suffix = {}, bool notify = true);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The first look after the watch is set says Changed, so that what was
    // there before the watch is read once.
    FolderChange Check();
    bool Watching() const;

    // The handle the caller's event loop waits on from now on, calling
    // Collect() whenever it is ready (readable); Check() then reads nothing
    // itself. kNoHandle where the system gives no such handle (Windows, or no
    // notification): Check() goes on looking for itself.
    NativeHandle TakeWaitHandle();
    // Takes in what the system has told since the last look, for the next Check().
    void Collect();

private:
    struct Native; // the system's notification state

    bool AddWatch();
    void DropWatch();

    std::string path_;
    std::string suffix_;
    std::unique_ptr<Native> native_;
    bool fresh_ = false;  // set since the last look
    bool waited_ = false; // the caller collects when the handle is ready
};

} // namespace tollwick
