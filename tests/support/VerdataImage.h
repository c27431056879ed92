#pragma once
// VERDATA.MUL images for tests, built and read back here, independently of the
// rebuild that the tests check.

#include <cstdint>
#include <optional>
#include <vector>

#include "datafiles/Verdata.h"

namespace tess::image {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A VERDATA.MUL: count, entries, data.
inline Bytes Verdata(const std::vector<VerdataEntry>& entries, const Bytes& data) {
    Bytes b;
    Put32(b, static_cast<std::uint32_t>(entries.size()));
    for (const VerdataEntry& e : entries) {
        for (std::uint32_t v : {e.fileId, e.blockId, e.offset, e.length, e.extra}) Put32(b, v);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The entries of a file whose index is whole; nothing otherwise.
inline std::optional<std::vector<VerdataEntry>> EntriesOf(const Bytes& file) {
    if (file.size() < 4) return std::nullopt;
    const std::size_t count = Get32(file, 0);
    if (file.size() < 4 + 20 * count) return std::nullopt;
    std::vector<VerdataEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + 20 * i;
        entries.push_back({Get32(file, at), Get32(file, at + 4), Get32(file, at + 8), Get32(file, at + 12), Get32(file, at + 16)});
    }
    return entries;
}

// `old` with one more entry for `source`: every old entry 20 bytes on, the new one
// last, pointing at the source's bytes appended at the end.
inline Bytes Grown(const Bytes& old, std::uint32_t fileId, std::uint32_t blockId, const Bytes& source) {
    std::vector<VerdataEntry> entries = EntriesOf(old).value();
    const std::size_t dataStart = 4 + 20 * entries.size();
    for (VerdataEntry& e : entries) e.offset += 20;
    entries.push_back({fileId, blockId, static_cast<std::uint32_t>(old.size() + 20), static_cast<std::uint32_t>(source.size()), 1});
    Bytes data(old.begin() + static_cast<std::ptrdiff_t>(dataStart), old.end());
    data.insert(data.end(), source.begin(), source.end());
    return Verdata(entries, data);
}

}  // namespace tess::image
