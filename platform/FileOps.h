#pragma once
// File operations that differ between operating systems, and the seam through
// which the writers of VERDATA.MUL do every open, seek, read, write, flush, sync
// and rename, so tests can make any one of them fail.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileView.h"

namespace tess {

class FileOps {
public:
    virtual ~FileOps() = default;
    virtual std::FILE* Open(const std::string& path, const char* mode);
    virtual bool Read(std::FILE* f, void* data, std::size_t size);         // all bytes or false
    virtual bool Seek(std::FILE* f, std::int64_t offset, int origin);      // SEEK_SET, SEEK_CUR or SEEK_END
    virtual bool Write(std::FILE* f, const void* data, std::size_t size);  // all bytes or false
    virtual bool Flush(std::FILE* f);
    virtual bool Sync(std::FILE* f);  // flushes the stream, then the file to the disk (fsync)
    virtual bool Close(std::FILE* f);
    // Maps `length` bytes of `f` from `offset` into `view` (FileView::Map); false when the
    // system maps nothing, and the caller reads the bytes instead.
    virtual bool Map(FileView& view, std::FILE* f, std::int64_t offset, std::size_t length);
    // Copies the permission bits of the file at `from` onto the open file `to`.
    virtual bool CopyPermissions(const std::string& from, std::FILE* to);
    // Replaces `to` by `from` in one atomic step.
    virtual bool Replace(const std::string& from, const std::string& to);
    // Makes a finished rename durable (fsync of the folder; nothing to do on Windows).
    virtual bool SyncFolder(const std::string& folder);
    virtual bool Remove(const std::string& path);
    // True where Replace fails while another process holds the target open (Windows):
    // a failed Replace then means "in use" rather than a broken write. Where it is
    // false (POSIX) a file is replaced whoever reads it, and each reader keeps the
    // version it opened.
    virtual bool ReplaceFailsWhileInUse() const;
    // The writers' lock on the folders of `files`, waiting kWriterLockWait for it.
    virtual WriterLock LockWriters(const std::vector<std::string>& files);
};

// The real operations.
FileOps& SystemFileOps();

// The file that a write of `path` must replace: where `path` is a symbolic link (or a
// chain of them), the file it finally points to, so the link itself stays a link; any
// other path as it is. A link that cannot be followed is returned as it is.
std::string ResolveLinks(const std::string& path);

// What names one file whatever path reaches it: device and inode (on Windows the
// volume serial number and the file index).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at `path` (links followed); nothing when it cannot be reached.
std::optional<FileIdentity> IdentityOfFile(const std::string& path);

// The folder part of a path, up to and including its last '/' or '\\' (empty when none).
std::string FolderOf(const std::string& path);

}  // namespace tess
