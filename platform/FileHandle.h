#pragma once
// An owned std::FILE* stream. Closing one that is not open does nothing.

#include <cstdio>
#include <utility>

namespace tess {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(std::FILE* f) : f_(f) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& o) noexcept : f_(std::exchange(o.f_, nullptr)) {}
    FileHandle& operator=(FileHandle&& o) noexcept {
        if (this != &o) { Close(); f_ = std::exchange(o.f_, nullptr); }
        return *this;
    }
    ~FileHandle() { Close(); }

    // Opens path with an fopen mode ("rb", "r+b", "wb", ...) as a buffered stream. Only a
    // regular file opens: an empty path, a folder, a FIFO, a socket or a device fails at
    // once, without waiting for a writer. The old stream is closed first.
    bool Open(const char* path, const char* mode);
    // Closes and reports whether fclose succeeded (true when nothing was open).
    bool Close();
    std::FILE* Release() { return std::exchange(f_, nullptr); }

    bool IsOpen() const { return f_ != nullptr; }
    std::FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }

private:
    std::FILE* f_ = nullptr;
};

}  // namespace tess
