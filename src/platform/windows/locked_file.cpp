/*
 * Reads, writes and locks files through Win32 handles, and answers simple questions about paths. A
 * locked file is opened, locked and then compared with what its path names now, so that its owner
 * works on the current file; reads, writes and the rest need that open() to have succeeded. The
 * lock lasts as long as the handle, which the destructor closes. Member failures pass through one
 * helper that puts the system's reason into error_, while the free functions open their own
 * handles and take no lock.
 */
#include "platform/locked_file.h"

#include <windows.h>

#include "platform/file_reader.h"
#include "platform/windows/file_lock.h"
#include "platform/windows/win_text.h"

namespace tollwick {
namespace win {
namespace {

// The last byte a 63-bit offset can name: no file grows there.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
// With the low half this makes offset 0x7FFFFFFFFFFFFFFE.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

} // namespace

// Locks a single byte. Shared locks go together but not with an exclusive one, so a shared attempt
// without waiting fails while a writer holds the file.
bool LockForWriting(HANDLE file, bool wait, bool shared) {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    DWORD flags = shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    return LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

// The range must be exactly the one locked, or the system refuses to unlock it.
void Unlock(HANDLE file) {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(file, 0, 1, 0, &at);
}

} // namespace win

namespace {

HANDLE AsHandle(NativeHandle file) { return reinterpret_cast<HANDLE>(file); }

// Reads the last error, so it must come before any call that could replace it, such as
// CloseHandle.
std::string reason(const std::string& what) { return what + ": " + win::Reason(GetLastError()); }

std::optional<uint64_t> sizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

// Reads at most the size measured before: a file that has shrunk since gives a shorter string, and
// bytes added since are left out.
bool readFrom(HANDLE file, uint64_t size, std::string& bytes) {
    bytes.resize(static_cast<size_t>(size));
    const long long got =
        ReadAtOffset(reinterpret_cast<NativeHandle>(file), 0, bytes.data(), bytes.size());
    if (got < 0) return false;
    bytes.resize(static_cast<size_t>(got));
    return true;
}

// Two handles mean the same file when volume serial number and file index both agree. A path that
// cannot be opened counts as a different file.
bool sameFile(HANDLE held, const std::string& path) {
    const HANDLE named = win::OpenShared(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    const bool same = GetFileInformationByHandle(held, &a) &&
                      GetFileInformationByHandle(named, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

} // namespace

LockedFile::~LockedFile() {
    if (file_ != kNoHandle) CloseHandle(AsHandle(file_)); // drops the lock
}

// Always returns false, so that a caller can return its result directly.
bool LockedFile::fail(const std::string& what) {
    error_ = reason(what + " " + path_);
    return false;
}

bool LockedFile::open(const std::string& path, bool create, unsigned) {
    path_ = path;
    // While this waits for the lock, the previous holder may have renamed a new file over the
    // path. The lock would then be on the old file, which nobody opens by that path any more, so
    // the handle is dropped and the path opened again.
    for (;;) {
        const HANDLE file = win::OpenShared(path, GENERIC_READ | GENERIC_WRITE,
                                            create ? OPEN_ALWAYS : OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) return fail("cannot open");
        if (!win::LockForWriting(file, true)) {
            // Comes before CloseHandle so that the reason is still that of the failed lock.
            fail("cannot lock");
            CloseHandle(file);
            return false;
        }
        if (sameFile(file, path)) {
            file_ = reinterpret_cast<NativeHandle>(file);
            return true;
        }
        CloseHandle(file);
    }
}

bool LockedFile::readAll(std::string& bytes) {
    const std::optional<uint64_t> size = sizeOf(AsHandle(file_));
    if (!size || !readFrom(AsHandle(file_), *size, bytes)) return fail("cannot read");
    return true;
}

// A count below the one asked for is the end of the file, not a failure.
long long LockedFile::readAt(uint64_t offset, char* buffer, size_t count) {
    const long long n = ReadAtOffset(file_, offset, buffer, count);
    if (n < 0) fail("cannot read");
    return n;
}

bool LockedFile::identity(FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(AsHandle(file_), &info))
        return fail("cannot read the status of");
    id.device = info.dwVolumeSerialNumber;
    // Joins the two halves of the index: high 1 and low 5 give 0x100000005.
    id.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modifiedNs = win::UnixNanoseconds(info.ftLastWriteTime);
    FILE_BASIC_INFO basic{};
    // The change time also moves when only attributes or the name change; where it cannot be read,
    // the write time stands in for it.
    id.changedNs =
        GetFileInformationByHandleEx(AsHandle(file_), FileBasicInfo, &basic, sizeof basic)
            ? win::UnixNanoseconds(basic.ChangeTime)
            : id.modifiedNs;
    return true;
}

bool LockedFile::writeAt(uint64_t offset, std::string_view bytes) {
    if (!win::WriteAll(AsHandle(file_), bytes, offset)) return fail("cannot write to");
    return true;
}

// A size beyond the present end extends the file instead of cutting it.
bool LockedFile::truncate(uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(AsHandle(file_), FileEndOfFileInfo, &end, sizeof end))
        return fail("cannot truncate");
    return true;
}

bool LockedFile::sync() {
    if (!FlushFileBuffers(AsHandle(file_))) return fail("cannot flush");
    return true;
}

// Creates the file if it is missing and returns true only once the bytes are written, flushed and
// the handle closed.
bool AppendToFile(const std::string& path, std::string_view bytes, unsigned, std::string& error) {
    const HANDLE file = win::OpenShared(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        error = reason("cannot open " + path);
        return false;
    }
    bool ok = win::WriteAll(file, bytes, win::kAtEnd) && FlushFileBuffers(file);
    if (!ok) error = reason("cannot write to " + path);
    // A failed close is reported only if nothing failed before, so the first reason is kept.
    if (!CloseHandle(file) && ok) {
        error = reason("cannot write to " + path);
        ok = false;
    }
    return ok;
}

// The content is emptied first, so a missing file leaves it empty. Missing sets no error text, as
// callers may take it for a normal case.
ReadStatus ReadFileContent(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    const HANDLE file = win::OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadStatus::Missing;
        error = "cannot open " + path + ": " + win::Reason(code);
        return ReadStatus::Failed;
    }
    const std::optional<uint64_t> size = sizeOf(file);
    const bool ok = size && readFrom(file, *size, content);
    if (!ok) error = reason("cannot read " + path);
    CloseHandle(file);
    return ok ? ReadStatus::Read : ReadStatus::Failed;
}

bool PathExists(const std::string& path) {
    if (GetFileAttributesW(win::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD code = GetLastError();
    // Only "not found" proves absence; with any other failure, such as access denied, the path
    // counts as existing.
    return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

std::optional<long long> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // The high half is widened before the shift: high 1 and low 0 give 4294967296 bytes.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// False for folders and devices, and also when the attributes cannot be read.
bool IsRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_DEVICE);
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileW(win::Wide(path).c_str())) return true;
    // Carries the Windows error over into errno, where the caller can look for the reason.
    win::SetErrnoFrom(GetLastError());
    return false;
}

// Gives bare names, folders included, in the order the system returns them. A folder that cannot
// be searched gives an empty list.
std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW(win::Wide(path + "/*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next is
    // asked for.
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(win::Utf8(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

} // namespace tollwick
