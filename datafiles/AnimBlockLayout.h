#pragma once
// An animation block as animdata.mul holds it and as a VERDATA.MUL animation entry
// carries it whole: a 4-byte header (not interpreted), then eight 68-byte records,
// the record of slot s at 4 + 68 * s.

#include <cstddef>

namespace tess {

inline constexpr std::size_t kAnimBlockSize = 548;
inline constexpr std::size_t kAnimBlockHeaderSize = 4;
inline constexpr std::size_t kAnimRecordSize = 68;
inline constexpr std::size_t kAnimRecordsPerBlock = 8;

static_assert(kAnimBlockHeaderSize + kAnimRecordsPerBlock * kAnimRecordSize == kAnimBlockSize);

// Where the record of `slot` starts in its block.
constexpr std::size_t AnimSlotStart(std::size_t slot) { return kAnimBlockHeaderSize + kAnimRecordSize * slot; }

}  // namespace tess
