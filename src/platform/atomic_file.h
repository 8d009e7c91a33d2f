#pragma once
// Replacing a file whole: the new content goes to a temporary file in the same
// directory, is flushed to disk and renamed over the old one, so a crash or a
// full disk leaves either the old file or the new one, never a mixture.

#include <string>
#include <string_view>

namespace tollwick {

// False (and the old file untouched) on any failure. The file gets the mode
// when it is created; an existing file keeps its own.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode = 0600);

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);

} // namespace tollwick
