#pragma once
// Writing a file the user named, in place: created or truncated, then
// written byte for byte (no line-end translation).

#include <string>
#include <string_view>

namespace tollwick {

struct PlainFileResult {
    enum class Status { Written, NotCreated, WriteFailed };
    Status status = Status::Written;
    std::string reason; // the system's text of the error
};

// New files get the user's default permissions. When a write (or the close)
// fails, the partly written file is deleted; a path that is not a regular
// file (a device, a pipe) is never deleted.
PlainFileResult WritePlainFile(const std::string& path, std::string_view bytes);

} // namespace tollwick
