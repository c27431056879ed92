#pragma once
// A read-only view of a stretch of an open file, mapped into memory: the bytes are
// read straight from the system's cache of the file, with no copy into a buffer of
// ours. For reading large files of which only parts are wanted.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tess {

class FileView {
public:
    FileView() = default;
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    // Maps `length` bytes of `f` from `offset`, which must be a multiple of
    // kFileViewAlignment. False (and no view) when the system cannot map them; the
    // caller then reads the bytes the ordinary way.
    bool Map(std::FILE* f, std::int64_t offset, std::size_t length);
    void Unmap();

    bool IsMapped() const { return data_ != nullptr; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Every view starts at a multiple of this (the mapping granularity on every system we build for).
inline constexpr std::int64_t kFileViewAlignment = 64 * 1024;

}  // namespace tess
