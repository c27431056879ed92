#include "platform/FileHandle.h"

#include <filesystem>
#include <system_error>

namespace tess {

bool FileHandle::Open(const char* path, const char* mode) {
    Close();
    if (path == nullptr || *path == '\0') return false;
    // Some systems open a folder for reading as if it were a file whose every read
    // fails; a data file that is a folder must fail to open, as it does elsewhere.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    f_ = std::fopen(path, mode);
    return f_ != nullptr;
}

bool FileHandle::Close() {
    if (f_ == nullptr) return true;
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
}

}  // namespace tess
