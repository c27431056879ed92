#pragma once
// A program state loaded from fileloc.cfg as the editor's load does, with the rows
// that the load marks as patched: what every command on a data set starts from.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/DataLoad.h"
#include "datafiles/Notices.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/TileData.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "programs/tessarol-cli/CliSupport.h"

namespace tess::cli {

// The writers' lock of the data set that fileloc.cfg names, for a command that reads
// what it changes: taken before the data set is opened, held until the command ends.
// False when it cannot be had (the reason reported).
inline bool LockDataSetForChange(const std::string& what, WriterLock& lock) {
    Notes notes;
    if (LockConfiguredDataSet(SystemFileOps(), what, lock, notes)) return true;
    CliMessages messages;
    ShowNotes(notes, messages);
    return false;
}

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
