#include "platform/FileHandle.h"

namespace tess {

bool FileHandle::Open(const char* path, const char* mode) {
    Close();
    if (path == nullptr || *path == '\0') return false;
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
