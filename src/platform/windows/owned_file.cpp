#include "platform/owned_file.h"

#include <windows.h>

#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "platform/temp_names.h"
#include "platform/windows/win_text.h"

// Windows keeps no owner in the POSIX sense here: the files live in the
// user's own profile, whose access list admits that user alone, so "a file
// of ours" is a regular file that no link leads to.
namespace tollwick {
namespace {

OwnedFileResult done() { return {OwnedFileStatus::Done, {}}; }
OwnedFileResult missing() { return {OwnedFileStatus::Missing, {}}; }

OwnedFileResult failed(const std::string& what, const std::string& path, DWORD error) {
    return {OwnedFileStatus::Failed, what + " " + path + ": " + win::Reason(error)};
}

OwnedFileResult refused(const std::string& path, const std::string& why) {
    return {OwnedFileStatus::Refused, path + " is left alone: " + why};
}

bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why what stands at the path is not a file of ours; empty when it is one.
std::string kindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a symbolic link";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder";
    if (attributes & FILE_ATTRIBUTE_DEVICE) return "a device";
    return {};
}

// Opens the path itself (never through a link) for the access asked.
HANDLE openEntry(const std::string& path, DWORD access, DWORD disposition) {
    return win::OpenShared(path, access, disposition,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL);
}

// Checks an open entry: Done for a regular file within the limit.
OwnedFileResult checkOpen(HANDLE file, const std::string& path, std::size_t limit) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return failed("cannot look at", path, GetLastError());
    if (const std::string why = kindOf(info.dwFileAttributes); !why.empty())
        return refused(path, why);
    if (GetFileType(file) != FILE_TYPE_DISK) return refused(path, "not a regular file");
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > limit)
        return refused(path, "it holds more than " + std::to_string(limit) + " bytes");
    return done();
}

// Checks the path without following a link: Done for a file of ours, Missing
// for nothing, else Refused or Failed.
OwnedFileResult checkPath(const std::string& path, std::size_t limit) {
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return isMissing(error) ? missing() : failed("cannot look at", path, error);
    }
    if (const std::string why = kindOf(attributes); !why.empty()) return refused(path, why);
    const HANDLE file = openEntry(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return isMissing(error) ? missing() : failed("cannot look at", path, error);
    }
    OwnedFileResult result = checkOpen(file, path, limit);
    CloseHandle(file);
    return result;
}

} // namespace

OwnedFileResult ReadOwnedFile(const std::string& path, std::size_t limit, std::string& content) {
    content.clear();
    if (OwnedFileResult checked = checkPath(path, limit); !checked.ok()) return checked;
    const HANDLE file = openEntry(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return isMissing(error) ? missing() : failed("cannot open", path, error);
    }
    // Swapped for something else between the look and the open.
    if (OwnedFileResult held = checkOpen(file, path, limit); !held.ok()) {
        CloseHandle(file);
        return held;
    }
    // One byte over the limit tells a file that grew meanwhile.
    if (!ReadFromStart(reinterpret_cast<NativeHandle>(file), limit + 1, 4096, content)) {
        OwnedFileResult result = failed("cannot read", path, GetLastError());
        CloseHandle(file);
        return result;
    }
    CloseHandle(file);
    if (content.size() > limit) {
        content.clear();
        return refused(path, "it holds more than " + std::to_string(limit) + " bytes");
    }
    return done();
}

OwnedFileResult WriteOwnedFile(const std::string& path, std::string_view content, unsigned mode,
                               std::size_t limit) {
    const OwnedFileResult checked = checkPath(path, limit);
    if (checked.status != OwnedFileStatus::Done && checked.status != OwnedFileStatus::Missing)
        return checked;
    // The whole-file replacement of atomic_file.h: it renames the temporary
    // file over the name itself, never through a link.
    if (!WriteFileAtomically(path, content, mode))
        return {OwnedFileStatus::Failed,
                "cannot replace " + path + ": " + win::Reason(GetLastError())};
    return done();
}

OwnedFileResult AppendToOwnedFile(const std::string& path, std::string_view bytes, unsigned) {
    const HANDLE file = openEntry(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !kindOf(attributes).empty())
            return refused(path, kindOf(attributes));
        return failed("cannot open", path, error);
    }
    if (OwnedFileResult held = checkOpen(file, path, static_cast<std::size_t>(-1)); !held.ok()) {
        CloseHandle(file);
        return held;
    }
    const bool ok = win::WriteAll(file, bytes, win::kAtEnd) && FlushFileBuffers(file);
    OwnedFileResult result = ok ? done() : failed("cannot write to", path, GetLastError());
    if (!CloseHandle(file) && ok) result = failed("cannot write to", path, GetLastError());
    return result;
}

OwnedFileResult RemoveOwnedFile(const std::string& path, std::size_t limit) {
    OwnedFileResult checked = checkPath(path, limit);
    if (!checked.ok()) return checked;
    if (!DeleteFileW(win::Wide(path).c_str())) {
        const DWORD error = GetLastError();
        return isMissing(error) ? missing() : failed("cannot remove", path, error);
    }
    return done();
}

int RemoveStaleOwnedTemporaryFiles(const std::string& path) {
    int removed = 0;
    for (const std::string& entry : TempFilesBeside(path)) {
        const DWORD attributes = GetFileAttributesW(win::Wide(entry).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !kindOf(attributes).empty()) continue;
        if (DeleteFileW(win::Wide(entry).c_str())) ++removed;
    }
    return removed;
}

} // namespace tollwick
