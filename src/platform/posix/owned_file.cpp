/*
 * Reads, replaces, appends to and removes single files, on condition that each is a regular file
 * of the effective user. Reading, replacing and removing start from checkPath, which judges a link
 * as a link; reading and appending test the open descriptor too, because the name may lead to
 * something else by then. A result is Done, Missing, Refused when the thing at the path is not
 * acceptable, or Failed with the errno text of the system call. No state is kept between calls.
 */
#include "platform/owned_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_reader.h"
#include "platform/paths.h"
#include "platform/temp_names.h"

namespace tollwick {
namespace {

OwnedFileResult done() { return {OwnedFileStatus::Done, {}}; }
OwnedFileResult missing() { return {OwnedFileStatus::Missing, {}}; }

// Uses errno as it stands at the call, so it has to run before a close or unlink that may
// overwrite it. That is why the callers build the result first and clean up afterwards.
OwnedFileResult failed(const std::string& what, const std::string& path) {
    return {OwnedFileStatus::Failed, what + " " + path + ": " + std::strerror(errno)};
}

OwnedFileResult refused(const std::string& path, const std::string& why) {
    return {OwnedFileStatus::Refused, path + " is left alone: " + why};
}

const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Why what the status describes is not a file of ours within the limit;
// empty when it is one.
std::string notOurs(const struct stat& st, std::size_t limit) {
    if (!S_ISREG(st.st_mode)) return kindOf(st.st_mode);
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    // The limit itself is allowed: with a limit of 100, a file of 100 bytes passes and one of 101
    // is refused.
    if (static_cast<unsigned long long>(st.st_size) > limit)
        return "it holds more than " + std::to_string(limit) + " bytes";
    return {};
}

// Checks the path without following a link: Done for a file of ours, Missing
// for nothing, else Refused or Failed.
OwnedFileResult checkPath(const std::string& path, std::size_t limit, struct stat& st) {
    // st is filled for the callers as well: the reader compares its inode and device, the writer
    // takes over its mode.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? missing() : failed("cannot look at", path);
    if (const std::string why = notOurs(st, limit); !why.empty()) return refused(path, why);
    return done();
}

// Repeats the write because one call may take only part of the bytes. A call that takes nothing is
// given ENOSPC, so that the failure has an errno text and the loop ends.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

OwnedFileResult ReadOwnedFile(const std::string& path, std::size_t limit, std::string& content) {
    content.clear();
    struct stat named {};
    // Looked at first so that a device node is never opened.
    if (OwnedFileResult checked = checkPath(path, limit, named); !checked.ok()) return checked;
    // O_NOFOLLOW makes the open fail on a link put there after the check, and O_NONBLOCK keeps a
    // FIFO put there from blocking it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? missing() : failed("cannot open", path);
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
        OwnedFileResult result = failed("cannot look at", path);
        ::close(fd);
        return result;
    }
    // Swapped for something else between the look and the open.
    if (const std::string why = notOurs(held, limit);
        !why.empty() || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return refused(path, why.empty() ? "it was replaced while being opened" : why);
    }
    // One byte over the limit tells a file that grew meanwhile.
    if (!ReadFromStart(static_cast<NativeHandle>(fd), limit + 1,
                       static_cast<std::size_t>(held.st_size) + 1, content)) {
        OwnedFileResult result = failed("cannot read", path);
        ::close(fd);
        return result;
    }
    ::close(fd);
    // With a limit of 100, up to 101 bytes are asked for, so 101 here means too long. The partial
    // content is dropped so that a refused read hands out nothing.
    if (content.size() > limit) {
        content.clear();
        return refused(path, "it holds more than " + std::to_string(limit) + " bytes");
    }
    return done();
}

// Writes to a temporary file beside the target and renames it over the target, so a reader of the
// path finds the old content or the new, never half of it. The limit applies to the file being
// replaced, not to the new content.
OwnedFileResult WriteOwnedFile(const std::string& path, std::string_view content, unsigned mode,
                               std::size_t limit) {
    struct stat st {};
    const OwnedFileResult checked = checkPath(path, limit, st);
    if (checked.status != OwnedFileStatus::Done && checked.status != OwnedFileStatus::Missing)
        return checked;
    // An existing file passes its permission bits on to its replacement; mode counts when there
    // was none. fchmod sets the bits exactly, without the umask.
    const mode_t fileMode = checked.ok() ? (st.st_mode & 07777) : static_cast<mode_t>(mode);
    std::string temp = path + std::string(kTempInfix) + std::string(kTempRandomChars, 'X');
    // mkstemp creates its file exclusively: nothing planted is opened.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failed("cannot create a temporary file for", path);
    // The data is flushed before the rename; otherwise a crash could leave the name on a file
    // whose bytes never reached the disk.
    bool ok = ::fchmod(fd, fileMode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        errno = savedErrno;
        OwnedFileResult result = failed("cannot write", path);
        ::unlink(temp.c_str());
        return result;
    }
    // The rename replaces the name itself: a link planted meanwhile is
    // replaced, never followed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        OwnedFileResult result = failed("cannot replace", path);
        ::unlink(temp.c_str());
        return result;
    }
    // Flushing the folder makes the rename itself last through a crash. The content is already in
    // place, so a failure here does not change the result.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return done();
}

// Appends in place and creates a missing file with mode, less the umask. O_APPEND puts each write
// at the current end, also when other processes append.
OwnedFileResult AppendToOwnedFile(const std::string& path, std::string_view bytes, unsigned mode) {
    // Non-blocking: a FIFO without a reader fails at once instead of waiting.
    const int fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
               static_cast<mode_t>(mode));
    if (fd < 0) {
        struct stat st {};
        // These errors come from the kind of thing at the path, such as ELOOP for a link or EISDIR
        // for a folder, and so become a refusal that names the kind.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == EWOULDBLOCK) {
            if (::lstat(path.c_str(), &st) == 0) return refused(path, kindOf(st.st_mode));
        }
        return failed("cannot open", path);
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
        OwnedFileResult result = failed("cannot look at", path);
        ::close(fd);
        return result;
    }
    // A FIFO that has a reader does open, so the type is tested on the descriptor too.
    if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
        ::close(fd);
        return refused(path,
                       S_ISREG(held.st_mode) ? "it belongs to another user" : kindOf(held.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    // Built before the close, to carry the errno of the write. An error from close counts only if
    // the write had succeeded.
    OwnedFileResult result = ok ? done() : failed("cannot write to", path);
    if (::close(fd) != 0 && ok) result = failed("cannot write to", path);
    return result;
}

// The limit takes part in the check: a file larger than that is refused and stays.
OwnedFileResult RemoveOwnedFile(const std::string& path, std::size_t limit) {
    struct stat st {};
    OwnedFileResult checked = checkPath(path, limit, st);
    if (!checked.ok()) return checked;
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT ? missing() : failed("cannot remove", path);
    return done();
}

// Entries that are not regular files of this user, or that cannot be removed, are passed over; the
// return value counts the files really removed.
int RemoveStaleOwnedTemporaryFiles(const std::string& path) {
    int removed = 0;
    for (const std::string& entry : TempFilesBeside(path)) {
        struct stat st {};
        if (::lstat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(entry.c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace tollwick
