#include "platform/atomic_file.h"

#include <algorithm>
#include <random>
#include <vector>

#include <windows.h>

#include "platform/locked_file.h"
#include "platform/owned_file.h"
#include "platform/temp_names.h"
#include "platform/windows/file_lock.h"
#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

// Windows renames nothing over a file that is open, even one shared for
// deletion: the old file is first renamed aside, as "<file>.old-XXXXXX".
constexpr std::string_view kAsideInfix = ".old-";

// A new temporary file beside the target, opened for writing.
HANDLE createTemp(const std::string& target, std::string& temp) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 random{std::random_device{}() ^ GetCurrentProcessId()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + std::string(kTempInfix);
        for (size_t i = 0; i < kTempRandomChars; ++i) temp += kChars[pick(random)];
        const HANDLE file = win::OpenShared(temp, GENERIC_WRITE | DELETE, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether a writer holds the lock on the file; a file that is not there has none.
bool lockedElsewhere(const std::string& path) {
    const HANDLE file = win::OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool free = win::LockForWriting(file, false, true);
    if (free) win::Unlock(file);
    CloseHandle(file);
    return !free;
}

bool isPlainFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Renames the written temporary file over the target. Where the target is
// open (a reader, our own lock), the rename with POSIX semantics does it on
// current Windows; elsewhere (older Windows, Wine) the target is renamed
// aside first, which its open handles allow, and deleted once the new file
// is in place. An error code, 0 on success.
DWORD replaceWith(HANDLE temp, const std::string& tempPath, const std::string& target) {
    const std::wstring from = win::Wide(tempPath), to = win::Wide(target);
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || !isPlainFile(target))
        return error;

    // FILE_RENAME_INFO with the flags word of FileRenameInfoEx.
    constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
    constexpr int kFileRenameInfoEx = 22;
    std::vector<char> info(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t), 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
    *reinterpret_cast<DWORD*>(&rename->ReplaceIfExists) = kReplaceIfExists | kPosixSemantics;
    rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), rename->FileName);
    if (SetFileInformationByHandle(temp, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileRenameInfoEx),
                                   info.data(), static_cast<DWORD>(info.size())))
        return 0;

    std::string aside = tempPath;
    aside.replace(target.size(), kTempInfix.size(), kAsideInfix);
    const std::wstring asideName = win::Wide(aside);
    if (!MoveFileExW(to.c_str(), asideName.c_str(), MOVEFILE_WRITE_THROUGH)) return error;
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD failed = GetLastError();
        MoveFileExW(asideName.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        return failed;
    }
    DeleteFileW(asideName.c_str());
    return 0;
}

} // namespace

std::string ResolveFileLinks(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE file = win::OpenShared(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring final(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                              FILE_NAME_NORMALIZED);
    CloseHandle(file);
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    // "\\?\C:\..." is the form given; the plain one serves every call here.
    if (final.rfind(L"\\\\?\\", 0) == 0 && final.size() > 6 && final[5] == L':') final.erase(0, 4);
    return win::Utf8(final);
}

bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned,
                         std::string& error) {
    const std::string target = ResolveFileLinks(path);
    std::string temp;
    const HANDLE file = createTemp(target, temp);
    if (file == INVALID_HANDLE_VALUE) {
        error =
            "cannot create a temporary file beside " + target + ": " + win::Reason(GetLastError());
        return false;
    }
    DWORD code = 0;
    if (!win::WriteAll(file, content, 0) || !FlushFileBuffers(file)) {
        code = GetLastError();
        error = "cannot write " + temp + ": " + win::Reason(code);
    } else if ((code = replaceWith(file, temp, target)) != 0) {
        error = "cannot replace " + target + ": " + win::Reason(code);
    }
    if (!CloseHandle(file) && code == 0) {
        code = GetLastError();
        error = "cannot write " + temp + ": " + win::Reason(code);
    }
    if (code != 0) {
        DeleteFileW(win::Wide(temp).c_str());
        win::SetErrnoFrom(code);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::string error;
    return ReadFileContent(path, content, error) == ReadStatus::Read;
}

// The temporary files are named and made as those of the files Tollwick
// owns; the old files renamed aside are this writer's own.
int RemoveStaleTemporaryFilesBeside(const std::string& target) {
    if (lockedElsewhere(target)) return 0;
    int removed = 0;
    for (const std::string& entry : TempFilesBeside(target, kAsideInfix)) {
        if (!isPlainFile(entry)) continue;
        // A writer killed between its two renames: the old file goes back
        // where the new one never arrived.
        if (!PathExists(target) &&
            MoveFileExW(win::Wide(entry).c_str(), win::Wide(target).c_str(), 0))
            continue;
        if (DeleteFileW(win::Wide(entry).c_str())) ++removed;
    }
    return removed + RemoveStaleOwnedTemporaryFiles(target);
}

} // namespace tollwick
