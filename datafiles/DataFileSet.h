#pragma once
// The open data files and the paths the load keeps.

#include <string>

#include "platform/FileHandle.h"

namespace tess {

struct DataFileSet {
    FileHandle Config;    // fileloc.cfg, "rb", stays open after line 4
    FileHandle Art;       // ART.MUL, "rb"
    FileHandle ArtIdx;    // ARTIDX.MUL, "rb"
    FileHandle TileData;  // TILEDATA.MUL, "rb"; reopened after an in-place write
    FileHandle Verdata;   // VERDATA.MUL, "rb"; reopened after a rebuild
    FileHandle AnimData;  // animdata.mul, "rb" (full editor only)

    std::string TileDataPath;  // trimmed line 3 of fileloc.cfg, as found (FindDataFile)
    std::string VerdataPath;   // trimmed line 4 of fileloc.cfg, as found (FindDataFile)

    // The working directory has no fileloc.cfg and its data files go by their usual
    // names (kUsualDataFileNames): set by a window for a folder the user opened as one.
    bool ByUsualNames = false;

    // True once ART.MUL, ARTIDX.MUL and TILEDATA.MUL are all open: selections act only then.
    bool StaticFilesOpen() const { return Art.IsOpen() && ArtIdx.IsOpen() && TileData.IsOpen(); }

    // FormDestroy's order: ART.MUL, ARTIDX.MUL, TILEDATA.MUL, fileloc.cfg, VERDATA.MUL, animdata.mul.
    void CloseAll();
};

}  // namespace tess
