/*
 * Tells whether files with a given suffix changed in a folder, using inotify. Collect drains the
 * queued events into two flags, and Check turns these into an answer and resets them. When the
 * folder itself goes away the watch is dropped, and the next Check tries to set it anew. Once the
 * wait handle has been taken, Check no longer reads events itself, so the one who waits must call
 * Collect.
 */
#include "platform/folder_watch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace tollwick {
namespace {

constexpr uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
// The folder itself went or was renamed: its path must be watched afresh.
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// The length is compared first, since a shorter name would make the pointer fall before its start.
// An empty suffix matches every name.
bool EndsWith(const char* name, const std::string& suffix) {
    const std::size_t length = std::strlen(name);
    return length >= suffix.size() &&
           std::memcmp(name + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

} // namespace

struct FolderWatch::Native {
    int fd = -1; // the inotify instance
    int watch = -1;
    bool changed = false; // collected since the last look
    bool lost = false;
};

FolderWatch::FolderWatch(std::string path, std::string suffix, bool notify)
    : path_(std::move(path)), suffix_(std::move(suffix)), native_(std::make_unique<Native>()) {
    // Without an inotify instance no watch can be set, and Check answers Unknown each time.
    native_->fd = notify ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    AddWatch();
}

FolderWatch::~FolderWatch() {
    if (native_->fd >= 0) ::close(native_->fd);
}

bool FolderWatch::Watching() const { return native_->watch >= 0; }

bool FolderWatch::AddWatch() {
    if (native_->fd < 0) return false;
    native_->watch =
        ::inotify_add_watch(native_->fd, path_.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
    // A new watch knows nothing of what happened before it, so the next Check reports a change
    // even when no event came.
    fresh_ = native_->watch >= 0;
    return fresh_;
}

void FolderWatch::DropWatch() {
    if (native_->watch >= 0) ::inotify_rm_watch(native_->fd, native_->watch);
    native_->watch = -1;
}

NativeHandle FolderWatch::TakeWaitHandle() {
    if (native_->fd < 0) return kNoHandle;
    waited_ = true;
    return native_->fd;
}

void FolderWatch::Collect() {
    if (native_->fd < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(native_->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // EAGAIN: nothing (more) to read
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: a fixed header, then len bytes of name with padding.
            // Stepping on before the tests lets the continue below skip a record without looping
            // on it.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflow event belongs to no watch (its wd is -1), so it must be handled before
            // the comparison that would discard it. Events were lost, hence a change is assumed.
            if (event->mask & IN_Q_OVERFLOW) native_->changed = true;
            if (native_->watch < 0 || event->wd != native_->watch)
                continue; // left from a watch dropped before
            if (event->mask & kSelfEvents) native_->lost = true;
            // An event without a name concerns the folder itself, so there is no suffix to test.
            if ((event->mask & kEntryEvents) && (event->len == 0 || EndsWith(event->name, suffix_)))
                native_->changed = true;
        }
    }
}

FolderChange FolderWatch::Check() {
    if (native_->watch < 0 && !AddWatch()) return FolderChange::Unknown;
    if (!waited_) Collect();
    // The flags are copied before the reset, so that each change is reported once.
    const bool changed = fresh_ || native_->changed, lost = native_->lost;
    fresh_ = native_->changed = native_->lost = false;
    if (lost) {
        // Set again on the next look (the folder may be back by then).
        DropWatch();
        return FolderChange::Changed;
    }
    return changed ? FolderChange::Changed : FolderChange::Unchanged;
}

} // namespace tollwick
