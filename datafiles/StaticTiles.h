#pragma once
// How many static tiles there are. Tiles 0 to 16383 have art (ARTIDX.MUL) and
// animation records (animdata.mul); the tile list, a patch destination and the
// marks of VERDATA.MUL's entries reach one row further, to 16384.

#include <cstdint>

namespace tess {

inline constexpr std::int32_t kStaticTileCount = 16384;
inline constexpr std::int32_t kTileRowCount = kStaticTileCount + 1;  // rows 0 to 16384
inline constexpr std::int32_t kLastTileRow = kTileRowCount - 1;

}  // namespace tess
