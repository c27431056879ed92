#include "programs/tessarol-cli/CliCommands.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "animation/AnimData.h"
#include "datafiles/ConfigFile.h"
#include "datafiles/Verdata.h"
#include "platform/LittleEndian.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

// The fifth line of fileloc.cfg as the animation loader reads it: lines end at a
// carriage return, a line feed or both, and the line is taken untrimmed.
std::optional<std::string> AnimDataPath() {
    std::ifstream in(kConfigFileName, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() < 5) return std::nullopt;
    return lines[4];
}

// The tiles that the editor's animation load lists as animated: those whose record
// has a frame count in the 2048 blocks it reads from animdata.mul, and those whose
// record has one in any animation block (fileId 31) of VERDATA.MUL.
std::optional<int> CountAnimatedTiles(std::FILE* verdata, const std::optional<VerdataIndex>& index) {
    const auto path = AnimDataPath();
    FileHandle f;
    if (!path || !f.Open(path->c_str(), "rb")) return std::nullopt;
    std::set<std::int64_t> animated;
    std::array<std::uint8_t, kAnimBlockSize> block;
    const auto addBlock = [&](std::int64_t b) {
        for (std::int64_t slot = 0; slot < 8; ++slot) {
            if (block[AnimRecordInBlock(slot) + kAnimFrameCount] != 0) animated.insert(8 * b + slot);
        }
    };
    for (std::size_t b = 0; b < kAnimBlockCount && ReadExact(f.get(), block.data(), block.size()); ++b) addBlock(static_cast<std::int64_t>(b));
    if (index) {
        for (const VerdataEntry& e : index->entries) {
            if (e.fileId == kFileIdAnim && SeekFile(verdata, e.offset) && ReadExact(verdata, block.data(), block.size()))
                addBlock(e.blockId);
        }
    }
    return static_cast<int>(animated.size());
}

}  // namespace

int RunInfo(Args args) {
    if (!args.empty()) return UsageError("info takes no arguments");
    Session s;
    if (!s.Load()) return kFailed;
    Json out;
    out.Add("tiles", s.records);
    const auto index = ReadVerdataEntries(s.state.Files.Verdata.get());
    if (index) {
        std::map<std::uint32_t, int> byFileId;
        for (const VerdataEntry& e : index->entries) ++byFileId[e.fileId];
        Json ids;
        for (const auto& [id, n] : byFileId) ids.Add(std::to_string(id), n);
        out.AddRaw("verdata",
                   Json().Add("entries", static_cast<std::int64_t>(index->entries.size())).AddRaw("byFileId", ids.Str()).Str());
    } else {
        out.AddNull("verdata");
    }
    std::string rows;
    for (std::int32_t row = 0; row < kTileRowCount; ++row) {
        if (!s.Marked(row)) continue;
        if (!rows.empty()) rows += ',';
        rows += std::to_string(row);
    }
    out.AddRaw("patchedTiles", "[" + rows + "]");
    if (const auto animated = CountAnimatedTiles(s.state.Files.Verdata.get(), index))
        out.Add("animatedTiles", *animated);
    else
        out.AddNull("animatedTiles");
    std::printf("%s\n", out.Str().c_str());
    return kOk;
}

}  // namespace tess::cli
