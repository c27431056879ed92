#pragma once
// File operations that count their calls and fail on request: the k-th call of
// one kind once, or from the k-th call on for good. A failing Close still closes
// the stream, as fclose does.

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <string>
#include <vector>

#include "platform/FileOps.h"

namespace tess {

enum class FileOp { Open, Read, Seek, Write, Flush, Sync, Close, CopyPermissions, Replace, SyncFolder, Count };

inline const char* FileOpName(FileOp op) {
    constexpr std::array<const char*, static_cast<int>(FileOp::Count)> names{
        "Open", "Read", "Seek", "Write", "Flush", "Sync", "Close", "CopyPermissions", "Replace", "SyncFolder"};
    return names[static_cast<std::size_t>(op)];
}

class FaultyFileOps : public FileOps {
public:
    // Call numbers count from 1.
    void FailAt(FileOp op, int call, bool forGood) {
        failOp_ = op;
        failCall_ = call;
        forGood_ = forGood;
    }
    int Calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }

    // Act like Windows while another program holds the data files open: a file that
    // exists cannot be replaced, nor opened for writing in place.
    bool inUse = false;
    bool replaceFailsWhileInUse = false;  // act like Windows
    bool mapFails = false;                // a system that maps no file: readers read instead
    std::chrono::milliseconds lockWait = kWriterLockWait;  // how long the real writers' lock is awaited

    std::FILE* Open(const std::string& path, const char* mode) override {
        if (inUse && std::string_view(mode).find('+') != std::string_view::npos) return nullptr;
        return Fails(FileOp::Open) ? nullptr : FileOps::Open(path, mode);
    }
    bool Read(std::FILE* f, void* data, std::size_t size) override {
        return !Fails(FileOp::Read) && FileOps::Read(f, data, size);
    }
    bool Seek(std::FILE* f, std::int64_t offset, int origin) override {
        return !Fails(FileOp::Seek) && FileOps::Seek(f, offset, origin);
    }
    bool Write(std::FILE* f, const void* data, std::size_t size) override {
        return !Fails(FileOp::Write) && FileOps::Write(f, data, size);
    }
    bool Flush(std::FILE* f) override { return !Fails(FileOp::Flush) && FileOps::Flush(f); }
    bool Sync(std::FILE* f) override { return !Fails(FileOp::Sync) && FileOps::Sync(f); }
    bool Close(std::FILE* f) override {
        const bool fail = Fails(FileOp::Close);
        return FileOps::Close(f) && !fail;
    }
    bool CopyPermissions(const std::string& from, std::FILE* to) override {
        return !Fails(FileOp::CopyPermissions) && FileOps::CopyPermissions(from, to);
    }
    bool Replace(const std::string& from, const std::string& to) override {
        std::error_code ec;
        if (inUse && std::filesystem::exists(to, ec)) return false;
        return !Fails(FileOp::Replace) && FileOps::Replace(from, to);
    }
    bool SyncFolder(const std::string& folder) override {
        return !Fails(FileOp::SyncFolder) && FileOps::SyncFolder(folder);
    }
    bool Map(FileView& view, std::FILE* f, std::int64_t offset, std::size_t length) override {
        return !mapFails && FileOps::Map(view, f, offset, length);
    }
    bool ReplaceFailsWhileInUse() const override { return replaceFailsWhileInUse || inUse; }
    WriterLock LockWriters(const std::vector<std::string>& files) override { return WriterLock::ForFiles(files, lockWait); }

private:
    bool Fails(FileOp op) {
        const int n = ++calls_[static_cast<std::size_t>(op)];
        return op == failOp_ && (n == failCall_ || (forGood_ && n > failCall_));
    }

    std::array<int, static_cast<std::size_t>(FileOp::Count)> calls_{};
    FileOp failOp_ = FileOp::Count;
    int failCall_ = 0;
    bool forGood_ = false;
};

}  // namespace tess
