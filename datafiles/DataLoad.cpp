#include "datafiles/DataLoad.h"

#include "datafiles/ConfigFile.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// Opens the next line of fileloc.cfg as one data file ("rb").
bool OpenNextPath(std::FILE* config, FileHandle& member, std::string* keepPath = nullptr) {
    const std::string path = ReadConfigLine(config);
    if (!member.Open(path.c_str(), "rb")) return false;
    if (keepPath != nullptr) *keepPath = path;
    return true;
}

}  // namespace

LoadResult LoadDataFiles(ProgramState& state, const LoadSinks& sinks) {
    DataFileSet& files = state.Files;
    Messages& messages = *state.messages;

    // A repeated load starts from nothing open, so a load that stops early leaves
    // open exactly the files of its own earlier steps. animdata.mul belongs to the
    // animation loader and is not touched here.
    files.Art.Close();
    files.ArtIdx.Close();
    files.TileData.Close();
    files.Verdata.Close();

    if (!files.Config.Open(kConfigFileName, "rb")) {
        messages.Error("config file not found");
        return LoadResult::NoConfig;
    }
    std::FILE* config = files.Config.get();
    if (!OpenNextPath(config, files.Art)) {
        messages.Error("ART.MUL not found");
        return LoadResult::NoArt;
    }
    if (!OpenNextPath(config, files.ArtIdx)) {
        messages.Error("ARTIDX.MUL not found");
        return LoadResult::NoArtIdx;
    }
    if (!OpenNextPath(config, files.TileData, &files.TileDataPath)) {
        messages.Error("TILEDATA.MUL not found");
        return LoadResult::NoTileData;
    }
    // CurrentTile is the last record read, as after any read of one.
    ScanTileRecords(files.TileData.get(), [&](std::int32_t n, const TileRecord& record) {
        state.CurrentTile = record;
        if (sinks.fillTileRow) sinks.fillTileRow(n, record);
    });
    files.VerdataPath = ReadConfigLine(config);
    return ReadVerdataIndex(state, sinks.markTile) ? LoadResult::Complete : LoadResult::NoVerdata;
}

}  // namespace tess
