#pragma once
// The load: fileloc.cfg, then ART.MUL, ARTIDX.MUL, TILEDATA.MUL, every static
// record, then VERDATA.MUL's index. Messages go through the state's seam.

#include <cstdint>
#include <functional>

namespace tess {

struct ProgramState;
struct TileRecord;

enum class LoadResult {
    NoConfig,        // "config file not found"
    NoArt,           // "ART.MUL not found"
    NoArtIdx,        // "ARTIDX.MUL not found"
    NoTileData,      // "TILEDATA.MUL not found"
    NoVerdata,       // "VERDATA.MUL not found"; the rest of the load stands
    Complete,
};

struct LoadSinks {
    std::function<void(std::int32_t, const TileRecord&)> fillTileRow;  // FillTileRow
    std::function<void(std::int32_t)> markTile;                       // "*" in column 0
};

// The whole load, reading fileloc.cfg from the working directory: it stops at the
// first file that cannot be opened, except VERDATA.MUL, whose absence still
// completes the load.
LoadResult LoadDataFiles(ProgramState& state, const LoadSinks& sinks);

}  // namespace tess
