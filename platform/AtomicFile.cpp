#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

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

}  // namespace

bool IsWritableFile(const std::string& path) { return Inspect(path) == TargetKind::Replaceable; }

namespace {

constexpr std::size_t kMaxBaseName = 200;
constexpr char kNameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kTemporarySuffix = ".tmp";

// A fresh name beside `target`: its name (cut so the whole stays within the usual
// 255-byte limit of a file name), a random part and ".tmp".
std::string TemporaryName(const std::string& target) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string folder = FolderOf(target);
    std::string name = folder + target.substr(folder.size(), kMaxBaseName) + ".";
    for (std::size_t i = 0; i < kRandomLength; ++i) name += kNameDigits[random() % (sizeof kNameDigits - 1)];
    return name + std::string(kTemporarySuffix);
}

}  // namespace

// Mode "x" fails on a name that exists; such a name is tried again.
std::FILE* CreateTemporaryBeside(FileOps& ops, const std::string& target, std::string& temporary) {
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

namespace {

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
    if (fchown(fd, want.st_uid, want.st_gid) != 0) {
        const int groupOnly = fchown(fd, static_cast<uid_t>(-1), want.st_gid);
        static_cast<void>(groupOnly);  // refused as well: the file stays the writer's
    }
#endif
}

// Makes the renames durable. A failure here is not reported: the files are in
// place, which is what the caller is told.
void SyncFolders(FileOps& ops, const std::vector<std::string>& targets) {
    std::vector<std::string> folders;
    for (const std::string& target : targets) {
        const std::string folder = FolderOf(target);
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
        ops.SyncFolder(folder);
    }
}

}  // namespace

bool TakeOverMetadata(FileOps& ops, const std::string& target, std::FILE* f) {
    KeepOwner(target, f);  // before the permissions: a change of owner clears set-id bits
    return ops.CopyPermissions(target, f);
}

bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName) {
    const std::string_view base = targetName.substr(0, kMaxBaseName);
    if (fileName.size() != base.size() + 1 + kRandomLength + kTemporarySuffix.size()) return false;
    if (!fileName.starts_with(base) || fileName[base.size()] != '.' || !fileName.ends_with(kTemporarySuffix)) return false;
    const std::string_view random = fileName.substr(base.size() + 1, kRandomLength);
    return random.find_first_not_of(kNameDigits) == std::string_view::npos;
}

#ifdef __linux__
bool FileSystemSync::Supported() const { return true; }
bool FileSystemSync::Sync(std::FILE* onIt) { return std::fflush(onIt) == 0 && syncfs(fileno(onIt)) == 0; }
#else
bool FileSystemSync::Supported() const { return false; }
bool FileSystemSync::Sync(std::FILE*) { return false; }
#endif

FileSystemSync& SystemFileSystemSync() {
    static FileSystemSync sync;
    return sync;
}

FileBatch::FileBatch(FileOps& ops, FileSystemSync& disk) : ops_(ops), disk_(disk) {}

FileBatch::~FileBatch() { Discard(); }

void FileBatch::Discard() {
    if (anchor_ != nullptr) ops_.Close(std::exchange(anchor_, nullptr));
    for (const Staged& s : staged_) {
        if (!s.temporary.empty()) ops_.Remove(s.temporary);
    }
    staged_.clear();
}

WriteStatus FileBatch::Add(const std::string& path, std::span<const std::uint8_t> bytes) {
    Staged s;
    s.path = path;
    s.target = ResolveLinks(path);
    const TargetKind kind = Inspect(s.target);
    std::FILE* f = kind == TargetKind::Refused ? nullptr : CreateTemporaryBeside(ops_, s.target, s.temporary);
    if (f == nullptr) return WriteStatus::CannotCreate;
    s.existed = kind == TargetKind::Replaceable;
    bool ok = ops_.Write(f, bytes.data(), bytes.size()) && ops_.Flush(f);
    if (ok && s.existed) ok = TakeOverMetadata(ops_, s.target, f);
    // The first file stays open: Commit syncs through it. A file beside it is synced
    // with it where the platform syncs a whole file system; any other now.
    const bool first = staged_.empty();
    const bool withFirst = !first && disk_.Supported() && FolderOf(s.target) == FolderOf(staged_.front().target);
    if (ok && !first && !withFirst) ok = ops_.Sync(f);
    if (ok && first)
        anchor_ = f;
    else
        ok = ops_.Close(f) && ok;
    if (!ok) {
        ops_.Remove(s.temporary);
        return WriteStatus::CannotWrite;
    }
    staged_.push_back(std::move(s));
    return WriteStatus::Written;
}

FileSetResult FileBatch::Commit() {
    FileSetResult result;
    if (anchor_ != nullptr) {
        const bool together = staged_.size() > 1 && disk_.Supported();
        bool ok = together ? disk_.Sync(anchor_) : ops_.Sync(anchor_);
        ok = ops_.Close(std::exchange(anchor_, nullptr)) && ok;
        if (!ok) {
            result.status = WriteStatus::CannotWrite;
            result.failedPath = staged_.front().path;
            Discard();
            return result;
        }
    }
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        Staged& s = staged_[i];
        if (ops_.Replace(s.temporary, s.target)) {
            s.temporary.clear();
            targets.push_back(s.target);
            continue;
        }
        // Take back what this batch added; a file it replaced cannot be given back.
        result.status = WriteStatus::CannotWrite;
        result.failedPath = s.path;
        for (std::size_t j = 0; j < i; ++j) {
            if (staged_[j].existed)
                result.replaced.push_back(staged_[j].path);
            else
                ops_.Remove(staged_[j].target);
        }
        break;
    }
    SyncFolders(ops_, targets);
    Discard();
    return result;
}

WriteStatus WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    FileBatch batch(ops);
    const WriteStatus status = batch.Add(path, bytes);
    return status == WriteStatus::Written ? batch.Commit().status : status;
}

FileSetResult WriteFileSet(std::span<const FileContent> files, FileOps& ops, FileSystemSync& disk) {
    FileBatch batch(ops, disk);
    for (const FileContent& file : files) {
        if (const WriteStatus status = batch.Add(file.path, file.bytes); status != WriteStatus::Written)
            return {status, file.path, {}};
    }
    return batch.Commit();
}

}  // namespace tess
