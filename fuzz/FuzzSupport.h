#pragma once
// What the fuzz targets share: the input as a real file (the readers work on
// std::FILE* streams and must meet real end-of-file and seek behaviour) and a
// state whose messages go nowhere.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "datafiles/ProgramState.h"
#include "platform/Messages.h"

namespace tess::fuzz {

// An anonymous file holding `lead` zero bytes, then the input; positioned at 0.
inline std::FILE* FileOf(const std::uint8_t* data, std::size_t size, std::size_t lead = 0) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) return nullptr;
    static const std::uint8_t zeros[4096] = {};
    for (std::size_t left = lead; left > 0;) {
        const std::size_t n = left < sizeof zeros ? left : sizeof zeros;
        std::fwrite(zeros, 1, n, f);
        left -= n;
    }
    if (size > 0) std::fwrite(data, 1, size, f);
    std::rewind(f);
    return f;
}

// The whole file at path (empty when it cannot be read).
inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Replaces the file at path by the bytes.
inline void WriteAll(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A named scratch file for readers that open a path themselves; rewritten per input.
class ScratchPath {
public:
    ScratchPath() {
        char name[] = "/tmp/tess-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    ~ScratchPath() { std::remove(path_.c_str()); }

    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        WriteAll(path_, data, size);
        return path_;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tess::fuzz
