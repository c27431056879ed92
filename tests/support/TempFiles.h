#pragma once
// A scratch folder removed with everything in it at the end of a test, and
// whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace tess {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("tess-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));  // throws when the folder cannot be made
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    // The folder, ending in a separator, as the programs build paths beside a file.
    std::string Folder() const { return path_.string() + "/"; }
    std::string operator/(const std::string& name) const { return Folder() + name; }

private:
    std::filesystem::path path_;
};

// The whole file: its size first, then one read. Empty when it cannot be opened. A
// file whose size is not known up front (a pipe) or that grows meanwhile is read on
// to its end in blocks.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return bytes;
    const std::streamoff size = in.tellg();
    if (size < 0) in.clear();
    in.seekg(0, std::ios::beg);
    if (!in) in.clear();
    std::size_t have = 0;
    std::size_t want = size > 0 ? static_cast<std::size_t>(size) : std::size_t{1} << 16;
    for (;;) {
        bytes.resize(have + want);
        in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(want));
        have += static_cast<std::size_t>(in.gcount());
        if (have < bytes.size() || in.peek() == std::ifstream::traits_type::eof()) break;
        want = std::size_t{1} << 16;
    }
    bytes.resize(have);
    return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace tess
