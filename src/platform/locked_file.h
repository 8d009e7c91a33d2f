#pragma once
// A file held open under an exclusive advisory lock for as long as the object
// lives: other lockers wait, plain readers are not kept out. Whole-file reads
// and appends for the files that such writers share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_handle.h"

namespace tollwick {

struct FileIdentity;

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens the file for reading and writing (creating it with the mode when
    // asked) and waits for the lock. A file renamed over the path meanwhile is
    // opened afresh, so the lock is always on the file the path names.
    bool open(const std::string& path, bool create, unsigned mode = 0600);
    bool readAll(std::string& bytes);
    // Reads up to count bytes at offset: the number read, or -1 on failure.
    long long readAt(uint64_t offset, char* buffer, size_t count);
    // The open file's identity (device, inode, size, times); false on failure.
    bool identity(struct FileIdentity& id);
    bool writeAt(uint64_t offset, std::string_view bytes);
    bool truncate(uint64_t size);
    // Flushes the data to disk.
    bool sync();

    // The last failure, with the system's reason.
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    NativeHandle file_ = kNoHandle;
    std::string path_;
    std::string error_;
};

// Appends the bytes and flushes them to disk; a new file gets the mode.
bool AppendToFile(const std::string& path, std::string_view bytes, unsigned mode,
                  std::string& error);

enum class ReadStatus { Read, Missing, Failed };
// The whole content of a file; Missing when there is no such file.
ReadStatus ReadFileContent(const std::string& path, std::string& content, std::string& error);

// Whether anything exists at the path.
bool PathExists(const std::string& path);
// The size of the file; nothing when its status cannot be read.
std::optional<long long> FileSize(const std::string& path);
// Whether the path names a regular file (links followed).
bool IsRegularFile(const std::string& path);
// Removes a file; false when it cannot be removed.
bool RemoveFile(const std::string& path);
// The names of the entries of a folder ("." and ".." left out), in no
// particular order; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& path);

} // namespace tollwick
