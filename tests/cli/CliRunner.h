#pragma once
// Runs the built tessarol-cli (TESSAROL_CLI) as a user would, in its own process,
// and reads back the 16-bit BMP files it writes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tess {

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& arg) {
#ifdef _WIN32
    return "\"" + arg + "\"";
#else
    std::string q = "'";
    for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
#endif
}

inline std::string ReadText(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Runs tessarol-cli -C dir args..., capturing both streams through files in `scratch`.
inline CliResult RunCli(const std::string& dir, const std::vector<std::string>& args, const TempDir& scratch) {
    // Appended piece by piece: GCC 12 at -O3 takes `"literal" + std::string` for an
    // overlapping copy (a false -Wrestrict).
    std::string command = Quote(TESSAROL_CLI);
    command.append(" -C ").append(Quote(dir));
    for (const std::string& a : args) command.append(" ").append(Quote(a));
    command.append(" > ").append(Quote(scratch / "out.txt")).append(" 2> ").append(Quote(scratch / "err.txt"));
    CliResult r;
    const int status = std::system(command.c_str());
#ifdef _WIN32
    r.code = status;
#else
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = ReadText(scratch / "out.txt");
    r.err = ReadText(scratch / "err.txt");
    return r;
}

// A BMP of 16 bits per pixel as WriteBmpFile writes it: the 5-5-5 pixels, top row first.
struct Bmp16 {
    int width = 0, height = 0, bitsPerPixel = 0;
    std::vector<std::uint16_t> pixels;
};

inline Bmp16 ReadBmp(const std::string& path) {
    const auto b = ReadFileBytes(path);
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    Bmp16 bmp;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return bmp;
    bmp.width = static_cast<int>(u32(18));
    bmp.height = static_cast<int>(u32(22));
    bmp.bitsPerPixel = b[28] | b[29] << 8;
    if (bmp.bitsPerPixel != 16) return bmp;
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * 2 + 3) / 4 * 4, data = u32(10);
    for (int y = 0; y < bmp.height; ++y) {
        const std::size_t row = data + stride * static_cast<std::size_t>(bmp.height - 1 - y);
        for (int x = 0; x < bmp.width; ++x) {
            const std::size_t at = row + 2 * static_cast<std::size_t>(x);
            bmp.pixels.push_back(static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8));
        }
    }
    return bmp;
}

}  // namespace tess
