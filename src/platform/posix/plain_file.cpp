/*
 * Writes bytes straight to a path, following links and truncating what was there, and tells a file
 * that could not be opened from one whose writing failed. After a failed write the path is
 * unlinked if it led to a regular file, so that no partial content stays under it; a device or
 * pipe is kept.
 */
#include "platform/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {

PlainFileResult WritePlainFile(const std::string& path, std::string_view bytes) {
    using Status = PlainFileResult::Status;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {Status::NotCreated, std::strerror(errno)};
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int error = 0;
    // An interrupted write changes neither done nor error, so the loop tries it again.
    for (size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (!error) return {};
    if (regular) ::unlink(path.c_str());
    return {Status::WriteFailed, std::strerror(error)};
}

} // namespace tollwick
