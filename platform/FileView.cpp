/*
 * Maps a read-only window of an open stream's file and owns it until Unmap, the next Map or
 * destruction. A move hands the window over and empties the source, so each mapping is released
 * exactly once.
 */
#include "platform/FileView.h"

#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tess {

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
    if (this != &other) {
        Unmap();
        // The emptied source unmaps nothing when it is destroyed.
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

FileView::~FileView() { Unmap(); }

bool FileView::Map(std::FILE* f, std::int64_t offset, std::size_t length) {
    Unmap();
    // Any earlier view is released first, so even a rejected call leaves the view empty.
    if (f == nullptr || length == 0 || offset < 0 || offset % kFileViewAlignment != 0) return false;
#ifdef _WIN32
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (file == INVALID_HANDLE_VALUE) return false;
    // Sizes of 0 map the whole file; the view then picks the window, its 64-bit offset split into
    // high and low halves.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return false;
    const auto at = static_cast<std::uint64_t>(offset);
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(at >> 32), static_cast<DWORD>(at & 0xFFFFFFFFu),
                               length);
    CloseHandle(mapping);  // the view keeps the mapping alive
    if (view == nullptr) return false;
#else
    void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, fileno(f), static_cast<off_t>(offset));
    if (view == MAP_FAILED) return false;
    // Only a hint to read ahead; its result does not matter.
    posix_madvise(view, length, POSIX_MADV_SEQUENTIAL);
#endif
    data_ = static_cast<const std::uint8_t*>(view);
    size_ = length;
    return true;
}

void FileView::Unmap() {
    if (data_ == nullptr) return;
#ifdef _WIN32
    UnmapViewOfFile(data_);
#else
    // munmap needs the length that was mapped, kept in size_.
    munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
    data_ = nullptr;
    size_ = 0;
}

}  // namespace tess
