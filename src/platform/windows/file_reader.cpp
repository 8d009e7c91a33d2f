/*
 * Reads disk files at given offsets through Win32 handles. The reader's open() must return Read
 * before readAt() is used; both leave the text of a failure in error_. The reader owns its handle
 * until it is destroyed, while the free function works on a handle its caller owns.
 */
#include "platform/file_reader.h"

#include <algorithm>

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {

// Repeats until count bytes are in or the file ends, so a result below count means the end was
// reached; -1 is a failure, with the last error left for the caller.
long long ReadAtOffset(NativeHandle file, uint64_t offset, char* buffer, size_t count) {
    const HANDLE handle = reinterpret_cast<HANDLE>(file);
    size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        const uint64_t from = offset + got;
        // The offset goes in as two halves: 5 GiB is OffsetHigh 1 and Offset 0x40000000.
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        // ReadFile counts in 32 bits, so a request for 3 GiB is made as three reads of 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(handle, buffer + got, chunk, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (n == 0) break;
        got += n;
    }
    return static_cast<long long>(got);
}

FileReader::~FileReader() {
    if (file_ != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

ReadStatus FileReader::open(const std::string& path) {
    path_ = path;
    const HANDLE file = win::OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadStatus::Missing;
        // Asked only to word the message for a folder; code was saved before, as this call can
        // replace the last error.
        const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error_ = "cannot read " + path + ": not a regular file";
            return ReadStatus::Failed;
        }
        error_ = "cannot open " + path + ": " + win::Reason(code);
        return ReadStatus::Failed;
    }
    // Stored before the checks below, so the destructor closes it when they fail.
    file_ = reinterpret_cast<NativeHandle>(file);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error_ = "cannot read " + path + ": not a regular file";
        return ReadStatus::Failed;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        error_ = "cannot read " + path + ": " + win::Reason(GetLastError());
        return ReadStatus::Failed;
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    return ReadStatus::Read;
}

long long FileReader::readAt(uint64_t offset, char* buffer, size_t count) {
    const long long n = ReadAtOffset(file_, offset, buffer, count);
    if (n < 0) error_ = "cannot read " + path_ + ": " + win::Reason(GetLastError());
    return n;
}

} // namespace tollwick
