#include "platform/atomic_file.h"

namespace tollwick {

bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode) {
    std::string error;
    return WriteFileAtomically(path, content, mode, error);
}

int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths) {
    int removed = 0;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        removed += RemoveStaleTemporaryFilesBeside(ResolveFileLinks(path));
    }
    return removed;
}

} // namespace tollwick
