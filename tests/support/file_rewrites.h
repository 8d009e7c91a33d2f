#pragma once
// Counts the times a file is replaced whole (a temporary file renamed over
// it) while the counter lives, through the kernel's inotify.

#include <climits>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace tollwick::test {

class FileRewrites {
public:
    explicit FileRewrites(const std::string& path) {
        const auto slash = path.find_last_of('/');
        name_ = path.substr(slash + 1);
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Creations are watched too, though not counted: the kernel merges
        // identical events in a row, and each temporary file's own name
        // keeps the renames apart.
        if (fd_ >= 0)
            inotify_add_watch(fd_, path.substr(0, slash).c_str(), IN_MOVED_TO | IN_CREATE);
    }
    ~FileRewrites() {
        if (fd_ >= 0) close(fd_);
    }
    FileRewrites(const FileRewrites&) = delete;
    FileRewrites& operator=(const FileRewrites&) = delete;

    // Replacements seen since the last call; -1 when inotify is not to be had.
    int take() {
        if (fd_ < 0) return -1;
        int count = 0;
        alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && name_ == event->name) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int fd_ = -1;
    std::string name_;
};

} // namespace tollwick::test
