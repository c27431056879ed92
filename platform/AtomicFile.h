#pragma once
// Whole files written so that the file already at the path is never damaged.
//
// The bytes go to a new file beside the target, every write is checked, the file
// is flushed and synced to the disk, then renamed over the target and the folder
// synced. A failure leaves the target as it was and removes the temporary file.
// A symbolic link is written through: the file it points to is replaced and the
// link stays a link. An existing target keeps its permission bits (and, where we
// may set them, its owner and group); a new file gets the usual 0666 less the umask.
// A target that is not a regular file, or that the user may not write, is refused
// before anything is created. Every step goes through FileOps, so tests can make
// any of them fail.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/FileOps.h"

namespace tess {

enum class WriteStatus {
    Written,
    CannotCreate,  // the target may not be replaced, or no file could be made beside it
    CannotWrite,   // a write, flush, sync, close or the rename failed; the target is as it was
};

// Writes `bytes` as the whole content of `path`.
WriteStatus WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           FileOps& ops = SystemFileOps());

struct FileContent {
    std::string path;
    std::span<const std::uint8_t> bytes;  // lent: must outlive the write
};

struct FileSetResult {
    WriteStatus status = WriteStatus::Written;
    std::string failedPath;  // the file that could not be written (as given)
    // Files of the set that had replaced an older file before a later rename failed
    // (as given). Files that were new are removed again then; these cannot be.
    std::vector<std::string> replaced;
};

// Writes files that belong together: every one is written and synced under its
// temporary name before the first is renamed into place, so a failure while
// writing changes none of them.
FileSetResult WriteFileSet(std::span<const FileContent> files, FileOps& ops = SystemFileOps());

}  // namespace tess
