#include "datafiles/DataLoad.h"

#include <optional>
#include <string>
#include <vector>

#include "datafiles/ConfigFile.h"
#include "datafiles/Notices.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// The data files of the lines read so far, to find a line that names one of them again.
class LinesSeen {
public:
    // Nothing when `path` is a file of no earlier line; else the message that says so.
    std::optional<std::string> Repeats(const char* name, const std::string& path) {
        const std::optional<FileIdentity> id = IdentityOfFile(path);
        const int line = static_cast<int>(seen_.size()) + 1;
        seen_.push_back({name, id});
        if (!id) return std::nullopt;
        for (std::size_t i = 0; i + 1 < seen_.size(); ++i) {
            if (seen_[i].id != id) continue;
            return std::string(name) + " is the same file as " + seen_[i].name + " (lines " + std::to_string(i + 1) +
                   " and " + std::to_string(line) + " of fileloc.cfg name one file); the load stops so that no " +
                   "data file is written as another";
        }
        return std::nullopt;
    }

private:
    struct Line {
        const char* name;
        std::optional<FileIdentity> id;
    };
    std::vector<Line> seen_;
};

enum class Opened { Yes, No, Repeated };

// Opens the data file that the next line of fileloc.cfg names ("rb"), found as
// FindDataFile finds it, unless an earlier line names the same file.
// A file that cannot be opened is reported as missing, or as no regular file.
Opened OpenNextPath(const std::string& configured, FileHandle& member, const char* name, LinesSeen& seen,
                    Messages& messages, std::string* keepPath = nullptr) {
    const std::string path = FindDataFile(configured);
    if (const auto repeated = seen.Repeats(name, path)) {
        messages.Error(*repeated);
        return Opened::Repeated;
    }
    if (!member.Open(path.c_str(), "rb")) {
        ShowNotes({MissingFileNote(name, path)}, messages);
        return Opened::No;
    }
    if (keepPath != nullptr) *keepPath = path;
    return Opened::Yes;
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

    // Without fileloc.cfg, a folder that the user opened as one by its usual names is
    // read as if its fileloc.cfg named them.
    const bool configured = files.Config.Open(ConfigFilePath().c_str(), "rb");
    if (!configured && !files.ByUsualNames) {
        messages.Error(ConfigNotFoundMessage());
        return LoadResult::NoConfig;
    }
    std::size_t usual = 0;
    const auto nextLine = [&]() -> std::string {
        if (configured) return ReadConfigLine(files.Config.get());
        return usual < 4 ? kUsualDataFileNames[usual++] : std::string();
    };
    LinesSeen seen;
    struct Step {
        FileHandle& member;
        const char* name;
        LoadResult missing;
        std::string* keepPath;
    };
    for (const Step& step : {Step{files.Art, "ART.MUL", LoadResult::NoArt, nullptr},
                             Step{files.ArtIdx, "ARTIDX.MUL", LoadResult::NoArtIdx, nullptr},
                             Step{files.TileData, "TILEDATA.MUL", LoadResult::NoTileData, &files.TileDataPath}}) {
        switch (OpenNextPath(nextLine(), step.member, step.name, seen, messages, step.keepPath)) {
        case Opened::Yes: break;
        case Opened::Repeated: return LoadResult::SameFile;
        case Opened::No: return step.missing;
        }
    }
    // CurrentTile is the last record read, as after any read of one.
    ScanTileRecords(files.TileData.get(), [&](std::int32_t n, const TileRecord& record) {
        state.CurrentTile = record;
        if (sinks.fillTileRow) sinks.fillTileRow(n, record);
    });
    files.VerdataPath = FindDataFile(nextLine());
    if (const auto repeated = seen.Repeats("VERDATA.MUL", files.VerdataPath)) {
        files.VerdataPath.clear();
        messages.Error(*repeated);
        return LoadResult::SameFile;
    }
    return ReadVerdataIndex(state, sinks.markTile) ? LoadResult::Complete : LoadResult::NoVerdata;
}

std::string ConfigNotFoundMessage() { return std::string("config file not found\n") + TriedPath(kConfigFileName); }

bool LockConfiguredDataSet(FileOps& ops, const std::string& what, WriterLock& lock, Notes& notes) {
    FileHandle config;
    if (!config.Open(ConfigFilePath().c_str(), "rb")) return true;
    std::vector<std::string> written;
    for (int line = 1; line <= 4; ++line) {
        const std::string path = FindDataFile(ReadConfigLine(config.get()));
        if (line >= 3 && !path.empty()) written.push_back(path);
    }
    return TakeWritersLock(ops, written, what, lock, notes);
}

}  // namespace tess
