#pragma once
// Reading a file piece by piece at any offset, without a lock, and telling
// whether a file is still the one seen before.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/locked_file.h"
#include "platform/native_handle.h"

namespace tollwick {

// Which file a path held and how it was then: a file changed by anyone else
// differs in size or in its modification or change time.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens for reading; Missing when there is no such file.
    ReadStatus open(const std::string& path);
    // The size when it was opened.
    uint64_t size() const { return size_; }
    // Reads up to count bytes at offset: the number read (fewer at the end),
    // or -1 on failure (error() says why).
    long long readAt(uint64_t offset, char* buffer, size_t count);

    const std::string& error() const { return error_; }

private:
    NativeHandle file_ = kNoHandle;
    uint64_t size_ = 0;
    std::string path_;
    std::string error_;
};

// Reads up to count bytes of the open file at offset; -1 on failure.
long long ReadAtOffset(NativeHandle file, uint64_t offset, char* buffer, size_t count);

// Reads the open file from its start into content, at most cap bytes; the
// buffer starts at first bytes and grows with what is read, not with the
// bound. False on a failure, with the system's error as the read left it.
bool ReadFromStart(NativeHandle file, size_t cap, size_t first, std::string& content);

} // namespace tollwick
