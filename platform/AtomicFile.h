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
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileOps.h"

namespace tess {

// Whether the existing file at `path` (links already resolved) is one we may write: a
// regular file with a write permission that the user holds. A file without any write
// bit counts as read-only for everyone, the superuser too, as it does on Windows.
bool IsWritableFile(const std::string& path);

enum class WriteStatus {
    Written,
    CannotCreate,  // the target may not be replaced, or no file could be made beside it
    CannotWrite,   // a write, flush, sync, close or the rename failed; the target is as it was
};

// Brings a whole file system to the disk in one step: the sync a FileBatch makes
// once for many files instead of once per file (each sync waits for the disk).
class FileSystemSync {
public:
    virtual ~FileSystemSync() = default;
    // Whether the platform has such a call (Linux: syncfs). Where it has not, a
    // batch syncs each file on its own.
    virtual bool Supported() const;
    // Flushes `onIt`, then syncs every file of the file system that holds it. False
    // when that failed, or when a write on that file system failed since `onIt`
    // was opened.
    virtual bool Sync(std::FILE* onIt);
};

FileSystemSync& SystemFileSystemSync();

struct FileSetResult {
    WriteStatus status = WriteStatus::Written;
    std::string failedPath;  // the file that could not be written (as given)
    // Files of the set that had replaced an older file before a later rename failed
    // (as given). Files that were new are removed again then; these cannot be.
    std::vector<std::string> replaced;
};

// Files written together: each file added is written under its temporary name,
// checked and closed at once; Commit brings them all to the disk and only then
// renames them into place, so a failure before the renames changes none of the
// targets. Files side by side in one folder are synced with one sync of their
// file system; a file alone, or elsewhere, with a sync of its own.
class FileBatch {
public:
    explicit FileBatch(FileOps& ops = SystemFileOps(), FileSystemSync& disk = SystemFileSystemSync());
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();  // removes the temporary files of a batch that was not committed

    // Writes the temporary file of `path`. When it cannot, that file is left out
    // (its temporary removed); the files added before stay in the batch, to be
    // committed or given up with it.
    WriteStatus Add(const std::string& path, std::span<const std::uint8_t> bytes);
    // Syncs and renames every file added; the batch is empty afterwards.
    FileSetResult Commit();
    std::size_t Size() const { return staged_.size(); }

private:
    struct Staged {
        std::string path;       // as given
        std::string target;     // the file replaced: symbolic links resolved
        std::string temporary;  // empty once renamed into place
        bool existed = false;
    };
    void Discard();

    FileOps& ops_;
    FileSystemSync& disk_;
    std::vector<Staged> staged_;
    std::FILE* anchor_ = nullptr;  // the first file, open until Commit syncs through it
};

// The temporary file of a new version of `target` (links already resolved): a fresh
// name beside it ("<name>.<8 random letters or digits>.tmp"), created exclusively,
// so a file or link put there by someone else is never opened. Nullptr when none
// could be made. Every writer of a whole file starts here.
std::FILE* CreateTemporaryBeside(FileOps& ops, const std::string& target, std::string& temporary);

// Gives the open temporary `f` the owner (as far as we may), group and permission bits
// of the existing `target` it is to replace. False when the permissions could not be set.
bool TakeOverMetadata(FileOps& ops, const std::string& target, std::FILE* f);

// Whether `fileName` (a bare name) is one of the temporary names the writer gives a
// new version of the file named `targetName` beside it: a writer killed before its
// rename leaves such a file. Only a caller that knows no writer is at work (one
// holding the writers' lock) may remove it.
bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName);

// Writes `bytes` as the whole content of `path`: a batch of one.
WriteStatus WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           FileOps& ops = SystemFileOps());

struct FileContent {
    std::string path;
    std::span<const std::uint8_t> bytes;  // lent: must outlive the write
};

// Writes files that belong together in one batch.
FileSetResult WriteFileSet(std::span<const FileContent> files, FileOps& ops = SystemFileOps(),
                           FileSystemSync& disk = SystemFileSystemSync());

}  // namespace tess
