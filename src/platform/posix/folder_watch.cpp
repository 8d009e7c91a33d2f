/*
 * Tells whether entries with a given suffix may have changed in a folder since the last look,
 * using inotify without blocking. Check drains the waiting events and, if the folder itself went,
 * drops the watch so that the next Check sets a new one. When no watch can be set the answer is
 * Unknown.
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

bool EndsWith(const char* name, const std::string& suffix) {
    const std::size_t length = std::strlen(name);
    return length >= suffix.size() &&
           std::memcmp(name + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

} // namespace

FolderWatch::FolderWatch(std::string path, std::string suffix, bool notify)
    : path_(std::move(path)), suffix_(std::move(suffix)),
      fd_(notify ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1) {
    AddWatch();
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::AddWatch() {
    if (fd_ < 0) return false;
    watch_ = ::inotify_add_watch(fd_, path_.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
    // What happened before the watch existed was not seen, so the first Check after setting it
    // reports Changed.
    fresh_ = watch_ >= 0;
    return fresh_;
}

void FolderWatch::DropWatch() {
    if (watch_ >= 0) ::inotify_rm_watch(fd_, watch_);
    watch_ = -1;
}

FolderChange FolderWatch::Check() {
    if (watch_ < 0 && !AddWatch()) return FolderChange::Unknown;
    bool changed = fresh_, lost = false;
    fresh_ = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // EAGAIN: nothing (more) to read
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // len counts the padded name that follows the fixed part, so this steps to the next
            // event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflow event has a wd of -1, so it must be handled before the comparison with
            // watch_ skips it.
            if (event->mask & IN_Q_OVERFLOW) changed = true;
            if (event->wd != watch_) continue; // left from a watch dropped before
            if (event->mask & kSelfEvents) lost = true;
            // An event with no name concerns the folder itself, such as a change of its
            // attributes.
            if ((event->mask & kEntryEvents) && (event->len == 0 || EndsWith(event->name, suffix_)))
                changed = true;
        }
    }
    if (lost) {
        // Set again on the next look (the folder may be back by then).
        DropWatch();
        return FolderChange::Changed;
    }
    return changed ? FolderChange::Changed : FolderChange::Unchanged;
}

} // namespace tollwick
