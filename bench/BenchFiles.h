#pragma once
// What the benchmarks build their files from: little-endian bytes, scratch files and
// the largest picture record.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// A folder of a benchmark's own under the temporary directory, removed with it. Holds
// a pristine VERDATA.MUL that each timed patch starts again from.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        folder_ = (std::filesystem::temp_directory_path() / ("tess-bench-" + std::to_string(random()))).string() + "/";
        std::filesystem::create_directories(folder_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string Path(const std::string& name) const { return folder_ + name; }
    std::string Pristine() const { return Path("pristine.mul"); }
    std::string Verdata() const { return Path("VERDATA.MUL"); }
    std::string Copy() const { return Path("copy.mul"); }

    // VERDATA.MUL as it was made: a second name of the pristine file.
    void Restore() const {
        std::remove(Verdata().c_str());
        std::filesystem::create_hard_link(Pristine(), Verdata());
    }

private:
    std::string folder_;
};


inline std::string WriteTemp(const std::string& name, const Bytes& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("tess-bench-" + name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A 250 x 250 record as large as the format's signed lineStart table allows:
// every line two runs of 60 pixels (a gap between), 32,250 words of run data;
// `tint` varies the pixels.
inline Bytes Record250(int tint = 0) {
    Bytes runs;
    std::vector<int> starts;
    for (int y = 0; y < 250; ++y) {
        starts.push_back(static_cast<int>(runs.size() / 2));
        for (int r = 0; r < 2; ++r) {
            tess::AppendU16LE(runs, r == 0 ? y % 60 : 10);
            tess::AppendU16LE(runs, 60);
            for (int i = 0; i < 60; ++i) tess::AppendU16LE(runs, (y * 31 + i + tint) & 0x7FFF);
        }
        tess::AppendU16LE(runs, 0);
        tess::AppendU16LE(runs, 0);
    }
    Bytes b;
    tess::AppendU32LE(b, 255);
    tess::AppendU16LE(b, 250);
    tess::AppendU16LE(b, 250);
    for (int s : starts) tess::AppendU16LE(b, s);
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

}  // namespace bench
