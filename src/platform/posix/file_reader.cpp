/*
 * Reads a regular file at given offsets, without using or moving a shared file position. Opening
 * records the size and tells a missing file from one that cannot be read.
 */
#include "platform/file_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {

long long ReadAtOffset(NativeHandle file, uint64_t offset, char* buffer, size_t count) {
    const int fd = static_cast<int>(file);
    size_t got = 0;
    // pread may return less than asked, so reading goes on until the buffer is full or the file
    // ends. A result below count thus means the end was reached; an error gives -1 even after some
    // bytes arrived.
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long long>(got);
}

FileReader::~FileReader() {
    if (file_ != kNoHandle) ::close(static_cast<int>(file_));
}

ReadStatus FileReader::open(const std::string& path) {
    path_ = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return ReadStatus::Failed;
    }
    // Stored before the checks below, so that the destructor closes the descriptor when one of
    // them fails.
    file_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = "cannot read " + path + ": " + std::strerror(errno);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = "cannot read " + path + ": not a regular file";
        return ReadStatus::Failed;
    }
    // The size at opening; later growth does not show in it.
    size_ = static_cast<uint64_t>(st.st_size);
    return ReadStatus::Read;
}

long long FileReader::readAt(uint64_t offset, char* buffer, size_t count) {
    const long long n = ReadAtOffset(file_, offset, buffer, count);
    if (n < 0) error_ = "cannot read " + path_ + ": " + std::strerror(errno);
    return n;
}

} // namespace tollwick
