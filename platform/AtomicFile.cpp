#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tess {

namespace {

namespace fs = std::filesystem;

enum class TargetKind { Missing, Replaceable, Refused };

// Whether the file at `target` (links already resolved) may be replaced. Only a
// regular file the user may write is: a folder, a FIFO or a device is not ours
// to turn into a file, and a file without any write permission counts as
// read-only for everyone, the superuser too, as a read-only file does on Windows.
TargetKind Inspect(const std::string& target) {
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (st.type() == fs::file_type::not_found) return TargetKind::Missing;
    if (ec || st.type() != fs::file_type::regular) return TargetKind::Refused;
    constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((st.permissions() & kAnyWrite) == fs::perms::none) return TargetKind::Refused;
#ifndef _WIN32
    if (access(target.c_str(), W_OK) != 0) return TargetKind::Refused;
#endif
    return TargetKind::Replaceable;
}

// A fresh name beside `target`: its name (cut so the whole stays within the usual
// 255-byte limit of a file name), a random part and ".tmp".
std::string TemporaryName(const std::string& target) {
    constexpr std::size_t kMaxBaseName = 200;
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string folder = FolderOf(target);
    std::string name = folder + target.substr(folder.size(), kMaxBaseName) + ".";
    for (int i = 0; i < 8; ++i) name += kDigits[random() % (sizeof kDigits - 1)];
    return name + ".tmp";
}

// Creates the temporary file. Mode "x" fails on a name that exists, so a file or
// link put there by someone else is never opened; such a name is tried again.
std::FILE* CreateBeside(FileOps& ops, const std::string& target, std::string& temporary) {
    constexpr int kAttempts = 16;
    for (int i = 0; i < kAttempts; ++i) {
        temporary = TemporaryName(target);
        errno = 0;
        if (std::FILE* f = ops.Open(temporary, "wbx")) return f;
        if (errno != EEXIST) break;
    }
    temporary.clear();
    return nullptr;
}

// Gives the new file the owner and group of the file it replaces, as far as we
// may: only the superuser gives a file away, a user only to a group of their own.
// Where it is not allowed, the new file stays the writer's.
void KeepOwner([[maybe_unused]] const std::string& target, [[maybe_unused]] std::FILE* f) {
#ifndef _WIN32
    struct stat want {};
    struct stat have {};
    const int fd = fileno(f);
    if (stat(target.c_str(), &want) != 0 || fstat(fd, &have) != 0) return;
    if (want.st_uid == have.st_uid && want.st_gid == have.st_gid) return;
    if (fchown(fd, want.st_uid, want.st_gid) == 0) return;
    if (fchown(fd, static_cast<uid_t>(-1), want.st_gid) == 0) return;
#endif
}

// One file of a set on its way: written under `temporary`, then renamed to `target`.
struct Staged {
    std::string target;     // the file replaced: symbolic links resolved
    std::string temporary;  // empty when there is none (not made, or renamed into place)
    bool existed = false;
};

WriteStatus Stage(FileOps& ops, const FileContent& file, Staged& staged) {
    staged.target = ResolveLinks(file.path);
    const TargetKind kind = Inspect(staged.target);
    if (kind == TargetKind::Refused) return WriteStatus::CannotCreate;
    staged.existed = kind == TargetKind::Replaceable;
    std::FILE* f = CreateBeside(ops, staged.target, staged.temporary);
    if (f == nullptr) return WriteStatus::CannotCreate;
    bool ok = ops.Write(f, file.bytes.data(), file.bytes.size()) && ops.Flush(f);
    if (ok && staged.existed) {
        KeepOwner(staged.target, f);  // before the permissions: a change of owner clears set-id bits
        ok = ops.CopyPermissions(staged.target, f);
    }
    ok = ok && ops.Sync(f);
    ok = ops.Close(f) && ok;
    return ok ? WriteStatus::Written : WriteStatus::CannotWrite;
}

void RemoveTemporaries(FileOps& ops, std::vector<Staged>& staged) {
    for (Staged& s : staged) {
        if (!s.temporary.empty()) ops.Remove(s.temporary);
        s.temporary.clear();
    }
}

// Makes the renames durable. A failure here is not reported: the files are in
// place, which is what the caller is told.
void SyncFolders(FileOps& ops, const std::vector<Staged>& staged) {
    std::vector<std::string> folders;
    for (const Staged& s : staged) {
        const std::string folder = FolderOf(s.target);
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
        ops.SyncFolder(folder);
    }
}

}  // namespace

FileSetResult WriteFileSet(std::span<const FileContent> files, FileOps& ops) {
    FileSetResult result;
    std::vector<Staged> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        result.status = Stage(ops, files[i], staged[i]);
        if (result.status != WriteStatus::Written) {
            result.failedPath = files[i].path;
            RemoveTemporaries(ops, staged);
            return result;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (ops.Replace(staged[i].temporary, staged[i].target)) {
            staged[i].temporary.clear();
            continue;
        }
        // Take back what this set added; a file it replaced cannot be given back.
        result.status = WriteStatus::CannotWrite;
        result.failedPath = files[i].path;
        for (std::size_t j = 0; j < i; ++j) {
            if (staged[j].existed)
                result.replaced.push_back(files[j].path);
            else
                ops.Remove(staged[j].target);
        }
        RemoveTemporaries(ops, staged);
        break;
    }
    SyncFolders(ops, staged);
    return result;
}

WriteStatus WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    const FileContent file{path, bytes};
    return WriteFileSet(std::span<const FileContent>(&file, 1), ops).status;
}

}  // namespace tess
