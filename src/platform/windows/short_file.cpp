#include "platform/short_file.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

// Opens the path itself, a link or a folder too, without following a link.
HANDLE OpenEntry(const std::string& path, DWORD access) {
    return win::OpenShared(path, access, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
}

} // namespace

bool ReadShortFile(const std::string& path, std::size_t limit, std::string& content) {
    content.clear();
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
        return false;
    const HANDLE file = OpenEntry(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    // One byte over the limit tells a file that holds more.
    if (ok) content.resize(limit + 1);
    std::size_t got = 0;
    while (ok && got < content.size()) {
        DWORD n = 0;
        if (!ReadFile(file, content.data() + got, static_cast<DWORD>(content.size() - got), &n,
                      nullptr))
            ok = false;
        if (!ok || n == 0) break;
        got += n;
    }
    CloseHandle(file);
    ok = ok && got <= limit;
    content.resize(ok ? got : 0);
    return ok;
}

PathStamp StampPath(const std::string& path) {
    PathStamp stamp;
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const HANDLE entry = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(entry, &info);
    CloseHandle(entry);
    if (!ok) return stamp;
    stamp.valid = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.changedNs = win::UnixNanoseconds(info.ftLastWriteTime);
    stamp.takenNs = win::UnixNanoseconds(now);
    return stamp;
}

} // namespace tollwick
