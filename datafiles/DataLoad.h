#pragma once
// The load: fileloc.cfg, then ART.MUL, ARTIDX.MUL, TILEDATA.MUL, every static
// record, then VERDATA.MUL's index. Messages go through the state's seam.

#include <cstdint>
#include <functional>

#include "datafiles/Notices.h"
#include "platform/FileLock.h"

namespace tess {

struct ProgramState;
struct TileRecord;
class FileOps;

enum class LoadResult {
    NoConfig,        // "config file not found", and where it was looked for
    NoArt,           // "ART.MUL not found"
    NoArtIdx,        // "ARTIDX.MUL not found"
    NoTileData,      // "TILEDATA.MUL not found"
    NoVerdata,       // "VERDATA.MUL not found"; the rest of the load stands
    SameFile,        // two lines name one file: the load stops before the second is opened
    Complete,
};

struct LoadSinks {
    std::function<void(std::int32_t, const TileRecord&)> fillTileRow;  // FillTileRow
    std::function<void(std::int32_t)> markTile;                       // "*" in column 0
};

// The whole load, reading fileloc.cfg from the working directory (without one, where
// the set goes by its usual names, those): it stops at the first file that cannot be
// opened, except VERDATA.MUL, whose absence still completes the load. Each file is
// found as FindDataFile finds it; TileDataPath and VerdataPath keep the paths found.
// The messages that say a file was not found name the path tried on a line of their own.
// A line that names the same file (device and inode) as an earlier line stops the
// load with a message naming both, before that file is opened as the second one, so
// nothing can write one data file as another: the files of the earlier lines stay
// open, as after any other stop; a duplicated VERDATA.MUL leaves VerdataPath empty.
LoadResult LoadDataFiles(ProgramState& state, const LoadSinks& sinks);

// "config file not found", then on a line of its own the fileloc.cfg that was looked for.
std::string ConfigNotFoundMessage();

// The writers' lock for the files that fileloc.cfg in the working directory names
// as TILEDATA.MUL and VERDATA.MUL, for a writer that reads what it changes to take
// before it loads. False, with the note that says why (`what` names the file in it),
// when it cannot be had. Without fileloc.cfg it locks nothing (the load then fails).
bool LockConfiguredDataSet(FileOps& ops, const std::string& what, WriterLock& lock, Notes& notes);

}  // namespace tess
