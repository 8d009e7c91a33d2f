/*
 * Replaces a file whole by writing a temporary file beside it and renaming that over the target,
 * so that another process opening the path finds either the old content or the new. Links are
 * resolved first, which keeps a link in place and replaces the file it leads to. Temporary files
 * left behind are cleared only when nobody holds a lock on the target.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/owned_file.h"
#include "platform/paths.h"
#include "platform/temp_names.h"

namespace tollwick {
namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinksFollowed = 40;

// write may take fewer bytes than asked, so the loop goes on from where the last call stopped.
bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Whether a writer holds the lock on the file; a file that is not there has none.
bool lockedElsewhere(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int rc;
    do {
        // A shared lock is refused at once while another open file holds the exclusive one. If it
        // is granted, the close below gives it up again.
        rc = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool busy = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

} // namespace

std::string ResolveFileLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < kMaxLinksFollowed; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Some links report a size of 0, hence the fallback of 255. The extra byte shows
        // truncation: a target that fills the whole buffer may have been cut, so the link's own
        // path is returned instead.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
        target.resize(static_cast<size_t>(n));
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/link leading to b becomes /a/b.
        current = target.front() == '/' ? target : DirectoryOf(current) + "/" + target;
    }
    return current; // a loop: writing to it fails as it should
}

bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode,
                         std::string& error) {
    const std::string target = ResolveFileLinks(path);
    struct stat st {};
    // An existing file keeps its permission bits; the mode passed in is for a new file only.
    const mode_t fileMode =
        ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : static_cast<mode_t>(mode);
    std::string temp = target + std::string(kTempInfix) + std::string(kTempRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + target + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file with mode 0600, so the wanted mode is set explicitly. The fsync has
    // to come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    bool ok = ::fchmod(fd, fileMode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    if (!ok) error = "cannot write " + temp + ": " + std::strerror(errno);
    // close can report a late write error. It is looked at only while all went well, so that an
    // earlier message is not overwritten.
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Cleared only once the file is open: a failed open leaves the caller's content as it was,
    // while a failed read leaves the part read so far.
    content.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The temporary files are named and made as those of the files Tollwick owns.
int RemoveStaleTemporaryFilesBeside(const std::string& target) {
    return lockedElsewhere(target) ? 0 : RemoveStaleOwnedTemporaryFiles(target);
}

} // namespace tollwick
