#pragma once
// Writing the export text to the file the user chose.

#include <string>
#include <string_view>

namespace tollwick {

struct ExportFileResult {
    enum class Status { Written, NotCreated, WriteFailed };
    Status status = Status::Written;
    std::string message; // the system's text of the error
    bool ok() const { return status == Status::Written; }
};

// Creates or truncates the file and writes the text to it. When a write (or
// the close) fails, the partly written file is deleted; a path that is not a
// regular file (a device, a pipe) is never deleted.
ExportFileResult WriteExportFile(const std::string& path, std::string_view text);

} // namespace tollwick
