#pragma once
// Counts the times a file is replaced whole (a temporary file renamed over
// it) while the counter lives, through the kernel's inotify (POSIX) or the
// folder's change notification (Windows).

#include <climits>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace tollwick::test {

#ifdef _WIN32
class FileRewrites {
public:
    explicit FileRewrites(const std::string& path) {
        const auto slash = path.find_last_of("/\\");
        name_ = Wide(path.substr(slash + 1));
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        folder_ =
            CreateFileW(Wide(path.substr(0, slash)).c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (folder_ != INVALID_HANDLE_VALUE && !Ask()) {
            CloseHandle(folder_);
            folder_ = INVALID_HANDLE_VALUE;
        }
    }
    ~FileRewrites() {
        if (folder_ != INVALID_HANDLE_VALUE) {
            CancelIoEx(folder_, &pending_);
            DWORD ignored = 0;
            GetOverlappedResult(folder_, &pending_, &ignored, TRUE);
            CloseHandle(folder_);
        }
        if (event_) CloseHandle(event_);
    }
    FileRewrites(const FileRewrites&) = delete;
    FileRewrites& operator=(const FileRewrites&) = delete;

    // Replacements seen since the last call; -1 when changes cannot be watched.
    int take() {
        if (folder_ == INVALID_HANDLE_VALUE) return -1;
        // Wine hands the notices over a moment after the change.
        Sleep(300);
        int count = 0;
        DWORD bytes = 0;
        while (GetOverlappedResult(folder_, &pending_, &bytes, FALSE)) {
            if (bytes == 0) return -1; // more than the buffer held
            for (DWORD at = 0;;) {
                const auto* change =
                    reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes_ + at);
                const std::wstring name(change->FileName, change->FileNameLength / sizeof(wchar_t));
                if (change->Action == FILE_ACTION_RENAMED_NEW_NAME && name == name_) ++count;
                if (change->NextEntryOffset == 0) break;
                at += change->NextEntryOffset;
            }
            if (!Ask()) return -1;
        }
        return count;
    }

private:
    static std::wstring Wide(const std::string& utf8) {
        const int n =
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        return wide;
    }
    bool Ask() {
        ResetEvent(event_);
        pending_ = OVERLAPPED{};
        pending_.hEvent = event_;
        return ReadDirectoryChangesW(folder_, changes_, sizeof changes_, FALSE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &pending_, nullptr);
    }

    std::wstring name_;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    OVERLAPPED pending_{};
    alignas(DWORD) char changes_[65536];
};
#else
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
#endif

} // namespace tollwick::test
