#include "platform/plain_file.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {

PlainFileResult WritePlainFile(const std::string& path, std::string_view bytes) {
    using Status = PlainFileResult::Status;
    const HANDLE file = win::OpenShared(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return {Status::NotCreated, win::Reason(GetLastError())};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    DWORD error = 0;
    while (!bytes.empty() && !error) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            error = GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        else
            bytes.remove_prefix(written);
    }
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error) return {};
    if (regular) DeleteFileW(win::Wide(path).c_str());
    return {Status::WriteFailed, win::Reason(error)};
}

} // namespace tollwick
