#include "reporting/export_file.h"

#include "platform/plain_file.h"

namespace tollwick {

ExportFileResult WriteExportFile(const std::string& path, std::string_view text) {
    const PlainFileResult written = WritePlainFile(path, text);
    switch (written.status) {
    case PlainFileResult::Status::Written: return {};
    case PlainFileResult::Status::NotCreated:
        return {ExportFileResult::Status::NotCreated, written.reason};
    case PlainFileResult::Status::WriteFailed:
        return {ExportFileResult::Status::WriteFailed, written.reason};
    }
    return {};
}

} // namespace tollwick
