/*
 * Writes a text to a path with POSIX calls, keeps the first error met, and removes a partly
 * written regular file before reporting that error.
 */
#include "reporting/export_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollwick {
namespace {

ExportFileResult failed(ExportFileResult::Status status, int error) {
    return {status, std::strerror(error)};
}

} // namespace

ExportFileResult WriteExportFile(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(ExportFileResult::Status::NotCreated, errno);
    struct stat info {};
    // Asked of the open descriptor, so it describes the file being written. If fstat fails, the
    // path counts as not regular and is not deleted.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int error = 0;
    for (size_t done = 0; done < text.size() && !error;) {
        // A short write moves done forward and the loop sends the rest; EINTR changes nothing, so
        // the same bytes are tried again.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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
    return failed(ExportFileResult::Status::WriteFailed, error);
}

} // namespace tollwick
