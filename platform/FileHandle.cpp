#include "platform/FileHandle.h"

#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#include <io.h>
#include "platform/Windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tess {

#ifdef _WIN32

bool FileHandle::Open(const char* path, const char* mode) {
    Close();
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path, mode);
    if (f == nullptr) return false;
    // A device ("CON", "NUL", a COM port) or a pipe opens without waiting but is no data file.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(f);
        return false;
    }
    f_ = f;
    return true;
}

#else

namespace {

// The open(2) flags of an fopen mode ("rb", "r+b", "wb", "ab", ...).
int OpenFlags(const char* mode) {
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r': return plus ? O_RDWR : O_RDONLY;
        case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return -1;
    }
}

}  // namespace

bool FileHandle::Open(const char* path, const char* mode) {
    Close();
    if (path == nullptr || *path == '\0' || mode == nullptr) return false;
    const int flags = OpenFlags(mode);
    if (flags < 0) return false;
    // Only regular files are data files. What the path names now is looked at first, so
    // a device is never opened (opening one can have effects of its own); the open
    // itself never waits (O_NONBLOCK: a FIFO without a writer would block a reader
    // forever); and fstat on the open descriptor decides, whatever the path names by then.
    struct stat st {};
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    std::FILE* f = fdopen(fd, mode);
    if (f == nullptr) {
        ::close(fd);
        return false;
    }
    f_ = f;
    return true;
}

#endif

bool FileHandle::Close() {
    if (f_ == nullptr) return true;
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
}

}  // namespace tess
