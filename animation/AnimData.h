#pragma once
// animdata.mul: a sequence of 548-byte blocks with no file header, eight tiles a
// block. A block is a 4-byte header (not interpreted) and eight 68-byte records:
// 64 signed frame offsets, a reserved byte, the frame count, the frame delay (in
// units of 100 ms) and a reserved byte. Tile t's record is slot t mod 8 of block t div 8.

#include <cstddef>
#include <cstdint>

#include "datafiles/StaticTiles.h"

namespace tess {

inline constexpr std::size_t kAnimBlockSize = 548;
inline constexpr std::size_t kAnimBlockHeaderSize = 4;
inline constexpr std::size_t kAnimRecordSize = 68;
inline constexpr std::size_t kAnimRecordsPerBlock = 8;
inline constexpr std::size_t kAnimBlockCount = kStaticTileCount / kAnimRecordsPerBlock;  // 2048

// Field offsets within a record.
inline constexpr std::size_t kAnimFrameOffsets = 0;  // 64 x signed 8-bit
inline constexpr std::size_t kAnimFrameCount = 65;
inline constexpr std::size_t kAnimFrameDelay = 66;

// Offset of tile t's record within its block.
constexpr std::size_t AnimRecordInBlock(std::int64_t tile) {
    return kAnimBlockHeaderSize + kAnimRecordSize * static_cast<std::size_t>(tile % 8);
}

static_assert(kAnimBlockHeaderSize + kAnimRecordsPerBlock * kAnimRecordSize == kAnimBlockSize);

}  // namespace tess
