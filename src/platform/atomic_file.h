#pragma once
// Replacing a file whole: the new content goes to a temporary file beside it,
// is flushed to disk and renamed over the old one, so a crash or a full disk
// leaves either the old file or the new one, never a mixture.

#include <string>
#include <string_view>
#include <vector>

namespace tollwick {

// False (and the old file untouched) on any failure. The file gets the mode
// when it is created; an existing file keeps its own. A path that is a
// symbolic link stays one: the file it leads to is the one replaced.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode = 0600);
// The same; on failure error says what failed, with the path and the system's reason.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode,
                         std::string& error);

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);

// The file a path finally names once its symbolic links are followed (the
// path itself when it is no link). The file need not exist.
std::string ResolveFileLinks(const std::string& path);

// Removes the temporary files that a replacement of each file left behind
// when its writer was killed. Only for a caller that knows no other writer
// of these files runs; a file whose lock another process holds is skipped.
// Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths);
// The same for one file, named by the path its links lead to.
int RemoveStaleTemporaryFilesBeside(const std::string& target);

} // namespace tollwick
