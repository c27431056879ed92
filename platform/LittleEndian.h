#pragma once
// Little-endian values: loaded from and stored into byte buffers, appended to a
// buffer being written, and read from a stream with reads that fail past the end
// of a file instead of filling with zeros. Every data file of the game stores its
// numbers little-endian whatever the host's byte order.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace tess {

constexpr std::uint16_t LoadU16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t LoadU32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::int16_t LoadI16LE(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16LE(p)); }
constexpr std::int32_t LoadI32LE(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32LE(p)); }

constexpr void StoreU16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void StoreU32LE(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends the low 16 bits of v, or all 32, to a byte buffer being written.
inline void AppendU16LE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendU32LE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    AppendU16LE(out, v & 0xFFFF);
    AppendU16LE(out, v >> 16);
}

// Positions f (origin SEEK_SET, SEEK_CUR or SEEK_END). False for a closed stream
// or a position before the start of the file. 64-bit offsets on every platform.
inline bool SeekFile(std::FILE* f, std::int64_t offset, int origin = SEEK_SET) {
    if (f == nullptr) return false;
#ifdef _WIN32
    return _fseeki64(f, offset, origin) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), origin) == 0;
#endif
}

// The read position of f, or nothing for a closed stream.
inline std::optional<std::int64_t> TellFile(std::FILE* f) {
    if (f == nullptr) return std::nullopt;
#ifdef _WIN32
    const std::int64_t pos = _ftelli64(f);
#else
    const std::int64_t pos = ftello(f);
#endif
    if (pos < 0) return std::nullopt;
    return pos;
}

// The size of the file behind f; the read position is left at the end.
inline std::optional<std::int64_t> StreamSize(std::FILE* f) {
    if (!SeekFile(f, 0, SEEK_END)) return std::nullopt;
    return TellFile(f);
}

// Reads exactly n bytes; false when the file ends first (or f is closed).
inline bool ReadExact(std::FILE* f, void* buffer, std::size_t n) {
    return f != nullptr && (n == 0 || std::fread(buffer, 1, n, f) == n);
}

inline std::optional<std::int16_t> ReadI16LE(std::FILE* f) {
    std::uint8_t b[2];
    if (!ReadExact(f, b, sizeof b)) return std::nullopt;
    return LoadI16LE(b);
}

inline std::optional<std::uint32_t> ReadU32LE(std::FILE* f) {
    std::uint8_t b[4];
    if (!ReadExact(f, b, sizeof b)) return std::nullopt;
    return LoadU32LE(b);
}

inline std::optional<std::int32_t> ReadI32LE(std::FILE* f) {
    const auto v = ReadU32LE(f);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

}  // namespace tess
