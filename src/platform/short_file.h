#pragma once
// Bounded reads of small files that others may write (pid files, state files
// in a folder the user can write to): a link is not followed, only a regular
// file is read, opening never blocks, and no more than a limit is read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tollwick {

// The content of a regular file of at most limit bytes. False for a link, a
// FIFO, a device, a folder, a file that cannot be read or one holding more.
bool ReadShortFile(const std::string& path, std::size_t limit, std::string& content);

// What a file or folder looked like (a folder's stamp changes when an entry
// is added, removed or renamed). A stamp taken too close to the last change
// (whose time the file system keeps coarsely) is never taken for unchanged.
struct PathStamp {
    bool valid = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t changedNs = 0; // last modification of the content or the entries
    int64_t takenNs = 0;   // when this stamp was taken
};

// The stamp of a path now (a link is not followed); invalid when there is nothing.
PathStamp StampPath(const std::string& path);
// Whether the path is known to be as it was when the earlier stamp was
// taken: both valid, the same file, no change since, and the earlier stamp
// taken safely after the change.
bool UnchangedSince(const PathStamp& earlier, const PathStamp& now);

} // namespace tollwick
