/*
 * Converts between the raw bytes of animdata.mul and the AnimRecord and AnimBlock structures, in
 * both directions. A block is read by copying its 4-byte header and then decoding each of its
 * eight record slots from the position AnimSlotStart gives. Writing reverses this into a zeroed
 * array. Records keep their reserved bytes as read, so reading and then writing reproduces every
 * field a record holds.
 */
#include "animation/AnimData.h"

#include <algorithm>

namespace tess {

namespace {

// Field offsets within a record, after the 64 frame offsets.
constexpr std::size_t kReserved64At = 64, kFrameCountAt = 65, kFrameDelayAt = 66, kReserved67At = 67;

}  // namespace

AnimRecord AnimRecord::FromBytes(std::span<const std::uint8_t, kAnimRecordSize> bytes) {
    AnimRecord r;
    // Each of the first 64 bytes is reinterpreted as a signed offset, so the byte 255 reads as -1.
    std::transform(bytes.begin(), bytes.begin() + kAnimFrameOffsetCount, r.frameOffsets.begin(),
                   [](std::uint8_t b) { return static_cast<std::int8_t>(b); });
    r.reserved64 = bytes[kReserved64At];
    r.frameCount = bytes[kFrameCountAt];
    r.frameDelay = bytes[kFrameDelayAt];
    r.reserved67 = bytes[kReserved67At];
    return r;
}

std::array<std::uint8_t, kAnimRecordSize> AnimRecord::ToBytes() const {
    std::array<std::uint8_t, kAnimRecordSize> out{};
    // Signed offsets go back as their two's-complement bytes, with -1 becoming 255, so FromBytes
    // and ToBytes round-trip.
    std::transform(frameOffsets.begin(), frameOffsets.end(), out.begin(),
                   [](std::int8_t v) { return static_cast<std::uint8_t>(v); });
    out[kReserved64At] = reserved64;
    out[kFrameCountAt] = frameCount;
    out[kFrameDelayAt] = frameDelay;
    out[kReserved67At] = reserved67;
    return out;
}

AnimBlock AnimBlock::FromBytes(std::span<const std::uint8_t, kAnimBlockSize> bytes) {
    AnimBlock block;
    std::copy_n(bytes.begin(), kAnimBlockHeaderSize, block.header.begin());
    for (std::size_t s = 0; s < kAnimRecordsPerBlock; ++s)
        block.records[s] = AnimRecord::FromBytes(bytes.subspan(AnimSlotStart(s)).first<kAnimRecordSize>());
    return block;
}

std::array<std::uint8_t, kAnimBlockSize> AnimBlock::ToBytes() const {
    // The output starts all zero, so any byte that neither the header nor a slot covers is written
    // as 0.
    std::array<std::uint8_t, kAnimBlockSize> out{};
    std::copy(header.begin(), header.end(), out.begin());
    for (std::size_t s = 0; s < kAnimRecordsPerBlock; ++s) {
        const auto record = records[s].ToBytes();
        std::copy(record.begin(), record.end(), out.begin() + static_cast<std::ptrdiff_t>(AnimSlotStart(s)));
    }
    return out;
}

}  // namespace tess
