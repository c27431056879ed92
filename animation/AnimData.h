#pragma once
// animdata.mul: a sequence of 548-byte blocks with no file header, eight tiles a
// block. A block is a 4-byte header (not interpreted) and eight 68-byte records:
// 64 signed frame offsets, a reserved byte, the frame count, the frame delay (in
// units of 100 ms) and a reserved byte. Tile t's record is slot t mod 8 of block t div 8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datafiles/AnimBlockLayout.h"
#include "datafiles/StaticTiles.h"

namespace tess {

inline constexpr std::size_t kAnimFrameOffsetCount = 64;
inline constexpr std::size_t kAnimBlockCount = kStaticTileCount / kAnimRecordsPerBlock;  // 2048

struct AnimRecord {
    std::array<std::int8_t, kAnimFrameOffsetCount> frameOffsets{};  // frame k shows tile + frameOffsets[k]
    std::uint8_t reserved64 = 0;
    std::uint8_t frameCount = 0;  // 0: the tile has no animation
    std::uint8_t frameDelay = 0;  // in units of 100 ms
    std::uint8_t reserved67 = 0;

    bool HasAnimation() const { return frameCount != 0; }

    static AnimRecord FromBytes(std::span<const std::uint8_t, kAnimRecordSize> bytes);
    std::array<std::uint8_t, kAnimRecordSize> ToBytes() const;

    bool operator==(const AnimRecord&) const = default;
};

struct AnimBlock {
    std::array<std::uint8_t, kAnimBlockHeaderSize> header{};  // copied unchanged whenever the block is written
    std::array<AnimRecord, kAnimRecordsPerBlock> records{};

    static AnimBlock FromBytes(std::span<const std::uint8_t, kAnimBlockSize> bytes);
    std::array<std::uint8_t, kAnimBlockSize> ToBytes() const;

    bool operator==(const AnimBlock&) const = default;
};

// Tile t's block and its slot in the block.
constexpr std::int32_t AnimBlockOf(std::int32_t tile) { return tile / static_cast<std::int32_t>(kAnimRecordsPerBlock); }
constexpr std::size_t AnimSlotOf(std::int32_t tile) { return static_cast<std::size_t>(tile) % kAnimRecordsPerBlock; }

// Where tile t's record starts in animdata.mul: 548*b + 4 + 68*s.
constexpr std::int64_t AnimRecordOffset(std::int32_t tile) {
    return static_cast<std::int64_t>(kAnimBlockSize) * AnimBlockOf(tile) +
           static_cast<std::int64_t>(AnimSlotStart(AnimSlotOf(tile)));
}

}  // namespace tess
