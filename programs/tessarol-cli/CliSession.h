#pragma once
// A program state loaded from fileloc.cfg as the editor's load does, with the rows
// that the load marks as patched: what every command on a data set starts from.

#include <cstdint>
#include <functional>
#include <vector>

#include "datafiles/DataLoad.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/TileData.h"
#include "programs/tessarol-cli/CliSupport.h"

namespace tess::cli {

class Session {
public:
    Session() : state(messages) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // True once the static files are open (VERDATA.MUL may still be missing).
    bool Load() {
        LoadSinks sinks;
        sinks.fillTileRow = [this](std::int32_t n, const TileRecord&) { records = n + 1; };
        sinks.markTile = Mark();
        loadResult = LoadDataFiles(state, sinks);
        return loadResult == LoadResult::Complete || loadResult == LoadResult::NoVerdata;
    }
    std::function<void(std::int32_t)> Mark() {
        return [this](std::int32_t row) {
            if (row >= 0 && row < kTileRowCount) marked[static_cast<std::size_t>(row)] = true;
        };
    }
    bool Marked(std::int32_t row) const { return marked[static_cast<std::size_t>(row)]; }

    CliMessages messages;
    ProgramState state;
    LoadResult loadResult = LoadResult::NoConfig;
    std::int32_t records = 0;
    std::vector<bool> marked = std::vector<bool>(kTileRowCount, false);
};

}  // namespace tess::cli
