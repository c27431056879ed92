/*
 * Gives the FileOps seam its real system calls, plus the path helpers the writers' lock builds on.
 * Open goes through FileHandle, so only regular files open, and then hands the raw stream to the
 * caller, who must pass it to Close. Replace, Sync and SyncFolder differ by platform: on Windows a
 * write-through move is already durable, while on POSIX a rename is made durable by syncing its
 * folder afterwards. ResolveLinks and FolderOf give WriterLock::ForFiles the folders a write
 * touches.
 */
#include "platform/FileOps.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FileHandle.h"
#include "platform/LittleEndian.h"

#ifdef _WIN32
#include <io.h>
#include "platform/Windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tess {

std::FILE* FileOps::Open(const std::string& path, const char* mode) {
    // On failure Release yields nullptr; on success the caller owns the stream.
    FileHandle f;
    f.Open(path.c_str(), mode);
    return f.Release();
}

bool FileOps::Read(std::FILE* f, void* data, std::size_t size) { return ReadExact(f, data, size); }

bool FileOps::Seek(std::FILE* f, std::int64_t offset, int origin) { return SeekFile(f, offset, origin); }

bool FileOps::Write(std::FILE* f, const void* data, std::size_t size) {
    // A zero-length write succeeds without touching the stream.
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

bool FileOps::Flush(std::FILE* f) { return std::fflush(f) == 0; }

bool FileOps::Close(std::FILE* f) { return std::fclose(f) == 0; }

bool FileOps::Map(FileView& view, std::FILE* f, std::int64_t offset, std::size_t length) {
    return view.Map(f, offset, length);
}

bool FileOps::Remove(const std::string& path) { return std::remove(path.c_str()) == 0; }

#ifdef _WIN32

namespace {

// fopen takes narrow paths in the ANSI code page; convert the same way so both name one file.
std::wstring Wide(const std::string& s) {
    // The first call only counts the wide characters, terminator included: "ab" gives n = 3, and
    // the resize to n - 1 = 2 drops the terminator again. A failed conversion gives an empty name,
    // which reaches no file.
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), n);
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

}  // namespace

// The stream is flushed first so its buffered bytes are in the file before _commit writes them to
// the disk.
bool FileOps::Sync(std::FILE* f) { return std::fflush(f) == 0 && _commit(_fileno(f)) == 0; }

// Windows keeps no permission bits worth copying: the new file inherits the folder's ACL.
bool FileOps::CopyPermissions(const std::string&, std::FILE*) { return true; }

bool FileOps::Replace(const std::string& from, const std::string& to) {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// MOVEFILE_WRITE_THROUGH already made the rename durable.
bool FileOps::SyncFolder(const std::string&) { return true; }

bool FileOps::ReplaceFailsWhileInUse() const { return true; }

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
    // Access 0 asks only for attributes, the share flags let a file others hold open be
    // identified, and backup semantics lets a folder be opened, which FileLock needs.
    HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

#else

bool FileOps::Sync(std::FILE* f) { return std::fflush(f) == 0 && fsync(fileno(f)) == 0; }

bool FileOps::CopyPermissions(const std::string& from, std::FILE* to) {
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) return false;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return fchmod(fileno(to), st.st_mode & 07777) == 0;
}

bool FileOps::Replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::SyncFolder(const std::string& folder) {
    // An empty folder is the current one, as FolderOf gives for a bare file name.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    // The sync result is taken before close, and a failed close also fails the call.
    return close(fd) == 0 && ok;
}

// rename() replaces a file that others hold open: they keep reading the old one.
bool FileOps::ReplaceFailsWhileInUse() const { return false; }

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#endif

WriterLock FileOps::LockWriters(const std::vector<std::string>& files) { return WriterLock::ForFiles(files); }

FileOps& SystemFileOps() {
    static FileOps ops;
    return ops;
}

std::string ResolveLinks(const std::string& path) {
    namespace fs = std::filesystem;
    // The kernel gives up after 40 links in a chain; so do we, leaving a loop as it is.
    constexpr int kMaxLinks = 40;
    // For a -> b -> /x/c each relative target is joined to the folder of the link that named it.
    // The first path that is no link is returned; a failed read, or a chain longer than 40,
    // returns the path given.
    fs::path current(path);
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec) return current.string();
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return path;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    // "data/art/VERDATA.MUL" gives "data/art/", "C:\a\b" gives "C:\a\", and "VERDATA.MUL" gives
    // "".
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

}  // namespace tess
