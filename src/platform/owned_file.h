#pragma once
// Files Tollwick owns beside the store and the call log (pending and running
// calls, damage moved out of the log, printer settings, the autostart entry):
// opened without blocking, only when the path names a regular file of this
// user, never through a symbolic link, and read up to a bound. Anything else
// at such a path (a link, a FIFO, a folder, a device, another user's file, a
// file past the bound) is refused and left as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace tollwick {

enum class OwnedFileStatus {
    Done,    // read, written, appended or removed
    Missing, // nothing at the path (for a read or a removal)
    Refused, // something at the path that is not a file of ours; left alone
    Failed,  // a file of ours that could not be read or written
};

struct OwnedFileResult {
    OwnedFileStatus status = OwnedFileStatus::Failed;
    std::string error; // why, with the path, for Refused and Failed
    bool ok() const { return status == OwnedFileStatus::Done; }
};

// The content of a regular file of ours holding at most limit bytes.
OwnedFileResult ReadOwnedFile(const std::string& path, std::size_t limit, std::string& content);

// Replaces the file whole (a temporary file beside it, flushed and renamed
// over it) when the path is free or names a regular file of ours of at most
// limit bytes; a new file gets the mode, an existing one keeps its own.
OwnedFileResult WriteOwnedFile(const std::string& path, std::string_view content, unsigned mode,
                               std::size_t limit);

// Appends the bytes and flushes them to disk, creating the file with the mode
// when the path is free.
OwnedFileResult AppendToOwnedFile(const std::string& path, std::string_view bytes, unsigned mode);

// Removes a regular file of ours of at most limit bytes.
OwnedFileResult RemoveOwnedFile(const std::string& path, std::size_t limit);

// Removes the temporary files that WriteOwnedFile left beside the file when
// its writer was killed (regular files of ours only). For a caller that knows
// no other writer of the file runs. Returns how many were removed.
int RemoveStaleOwnedTemporaryFiles(const std::string& path);

} // namespace tollwick
