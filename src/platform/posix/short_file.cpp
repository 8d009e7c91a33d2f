#include "platform/short_file.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

bool ReadShortFile(const std::string& path, std::size_t limit, std::string& content) {
    content.clear();
    struct stat named {};
    // Looked at first so that a device node is never opened.
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held {};
    bool ok = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_ino == named.st_ino &&
              held.st_dev == named.st_dev;
    // One byte over the limit tells a file that holds more (sizes of /proc
    // and /sys files read as 0, so the size alone does not).
    if (ok) content.resize(limit + 1);
    std::size_t got = 0;
    while (ok && got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ok = ok && got <= limit;
    content.resize(ok ? got : 0);
    return ok;
}

PathStamp StampPath(const std::string& path) {
    PathStamp stamp;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return stamp;
    stamp.valid = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.changedNs = Nanoseconds(st.st_mtim);
    stamp.takenNs = Nanoseconds(now);
    return stamp;
}

} // namespace tollwick
