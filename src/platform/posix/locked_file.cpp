/*
 * Holds a file under an exclusive flock while its bytes are read, written, cut or flushed, and
 * adds helpers that work by path and take no lock. A successful open comes first: it stores the
 * descriptor the other members share, and the destructor closes it. Members that fail leave a
 * message built from errno in error_, while the helpers use an out parameter or just their result.
 * The lock is advisory, so it holds back only those who also call flock.
 */
#include "platform/locked_file.h"

#include "platform/file_reader.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

// Uses errno as it stands, so it must run before any call that may change it, such as close.
std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// Reads the file's bytes from offset 0, at most the size it had when asked
// (a device may never end).
bool readFrom(int fd, size_t size, std::string& bytes) {
    bytes.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // The file has shrunk since its size was taken: the bytes read so far are kept and count
        // as success.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// A short write goes on where it stopped: if 60 of 100 bytes land at offset 10, the other 40 go to
// offset 70. After a failure the part already written stays in the file.
bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // A write of zero bytes sets no errno, so one is supplied for the message.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

} // namespace

LockedFile::~LockedFile() {
    if (file_ != kNoHandle) ::close(static_cast<int>(file_)); // drops the lock
}

bool LockedFile::fail(const std::string& what) {
    error_ = reason(what + " " + path_);
    // The constant result lets callers write "return fail(...)".
    return false;
}

bool LockedFile::open(const std::string& path, bool create, unsigned mode) {
    path_ = path;
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0),
                              static_cast<mode_t>(mode));
        if (fd < 0) return fail("cannot open");
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            // The message is built before close, which could overwrite errno.
            fail("cannot lock");
            ::close(fd);
            return false;
        }
        struct stat held {
        }, named{};
        // While flock waited, the path may have been removed or given to another file, and the
        // lock would then guard a file that others no longer open by this name. Unless device and
        // inode both match, the descriptor is dropped and the path opened again.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            file_ = fd;
            return true;
        }
        ::close(fd);
    }
}

bool LockedFile::readAll(std::string& bytes) {
    struct stat st {};
    if (::fstat(static_cast<int>(file_), &st) != 0 ||
        !readFrom(static_cast<int>(file_), static_cast<size_t>(st.st_size), bytes))
        return fail("cannot read");
    return true;
}

long long LockedFile::readAt(uint64_t offset, char* buffer, size_t count) {
    const long long n = ReadAtOffset(file_, offset, buffer, count);
    if (n < 0) fail("cannot read");
    return n;
}

bool LockedFile::identity(FileIdentity& id) {
    struct stat st {};
    if (::fstat(static_cast<int>(file_), &st) != 0) return fail("cannot read the status of");
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool LockedFile::writeAt(uint64_t offset, std::string_view bytes) {
    if (!writeAllAt(static_cast<int>(file_), bytes, static_cast<off_t>(offset)))
        return fail("cannot write to");
    return true;
}

bool LockedFile::truncate(uint64_t size) {
    if (::ftruncate(static_cast<int>(file_), static_cast<off_t>(size)) != 0)
        return fail("cannot truncate");
    return true;
}

bool LockedFile::sync() {
    // Flushes the data and the metadata needed to read it back, such as a new size, but not
    // necessarily the timestamps.
    if (::fdatasync(static_cast<int>(file_)) != 0) return fail("cannot flush");
    return true;
}

bool AppendToFile(const std::string& path, std::string_view bytes, unsigned mode,
                  std::string& error) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        error = reason("cannot open " + path);
        return false;
    }
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
        } else {
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Skipped after a failed write, so errno still tells of that write.
    ok = ok && ::fdatasync(fd) == 0;
    if (!ok) error = reason("cannot write to " + path);
    // A close error is reported only when nothing failed earlier; the first error's message is
    // kept.
    if (::close(fd) != 0 && ok) {
        error = reason("cannot write to " + path);
        ok = false;
    }
    return ok;
}

ReadStatus ReadFileContent(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an outcome of its own and leaves error untouched.
        if (errno == ENOENT) return ReadStatus::Missing;
        error = reason("cannot open " + path);
        return ReadStatus::Failed;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && readFrom(fd, static_cast<size_t>(st.st_size), content);
    if (!ok) error = reason("cannot read " + path);
    ::close(fd);
    return ok ? ReadStatus::Read : ReadStatus::Failed;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // Only ENOENT means absent; a path that cannot be examined, for lack of permission say, counts
    // as existing.
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::optional<long long> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<long long>(st.st_size);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Names come in readdir's order, unsorted; a folder that cannot be opened gives the same empty
// list as an empty one.
std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(d);
    }
    return names;
}

} // namespace tollwick
