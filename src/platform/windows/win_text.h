#pragma once
// Helpers shared by the Windows half of the platform layer: UTF-8 <-> UTF-16,
// the system's errors told as the C library's, opening and writing files.

#include <cstdint>
#include <string>
#include <string_view>

#include <windows.h>

namespace tollwick::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Sets errno from a Windows error (ENOENT for a missing file, EACCES for a
// refusal, ENOSPC for a full disk, ...) and returns it.
int SetErrnoFrom(DWORD error);
// The text of a Windows error in the C library's words where one fits, so
// that messages read as on POSIX; sets errno as SetErrnoFrom does.
std::string Reason(DWORD error);

// Opens a file with read, write and delete sharing, so that other readers and
// whole-file replacement are never kept out.
HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0);

// Where WriteAll writes at the file's end, whatever others appended meanwhile.
inline constexpr uint64_t kAtEnd = ~uint64_t{0};
// Writes all the bytes from the offset on. False with the last error set; a
// write that makes no progress reads as a full disk.
bool WriteAll(HANDLE file, std::string_view bytes, uint64_t offset);

// Windows file times (100 ns since 1601) as nanoseconds since 1970.
long long UnixNanoseconds(const FILETIME& time);
long long UnixNanoseconds(LARGE_INTEGER time);

} // namespace tollwick::win
