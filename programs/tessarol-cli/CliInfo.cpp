#include "programs/tessarol-cli/CliCommands.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "animation/AnimSection.h"
#include "datafiles/Verdata.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

// The number of tiles that the editor's animation load lists as animated, each counted
// once; nothing when the animation section does not load (its message is not printed:
// the null says it).
std::optional<int> CountAnimatedTiles(Session& s) {
    AnimationState anim;
    s.messages.quiet = true;
    const bool loaded = LoadAnimationSection(s.state, anim);
    s.messages.quiet = false;
    if (!loaded) return std::nullopt;
    const std::vector<std::int64_t>& listed = anim.animatedTiles.InOrder();
    return static_cast<int>(std::set<std::int64_t>(listed.begin(), listed.end()).size());
}

int RunInfo() {
    Session s;
    if (!s.Load()) return kFailed;
    JsonLine out;
    out["tiles"] = s.records;
    const auto index = ReadVerdataEntries(s.state.Files.Verdata.get());
    if (index) {
        std::map<std::uint32_t, int> byFileId;
        for (const VerdataEntry& e : index->entries) ++byFileId[e.fileId];
        JsonLine ids = JsonLine::object();
        for (const auto& [id, n] : byFileId) ids[std::to_string(id)] = n;
        JsonLine verdata;
        verdata["entries"] = index->entries.size();
        if (!index->complete) verdata["declared"] = index->count;
        verdata["byFileId"] = ids;
        out["verdata"] = verdata;
    } else {
        out["verdata"] = nullptr;
    }
    JsonLine rows = JsonLine::array();
    for (std::int32_t row = 0; row < kTileRowCount; ++row)
        if (s.Marked(row)) rows.push_back(row);
    out["patchedTiles"] = rows;
    const auto animated = CountAnimatedTiles(s);
    out["animatedTiles"] = animated ? JsonLine(*animated) : JsonLine(nullptr);
    PrintJson(out);
    // An index that runs past the end of the file: what was read is shown, and the file called damaged.
    if (index && !index->complete) {
        Report("VERDATA.MUL is damaged: its index declares " + std::to_string(index->count) + " entries but the file ends after " +
               std::to_string(index->entries.size()));
        return kFailed;
    }
    return kOk;
}

}  // namespace

void AddInfo(CommandLine& cli) {
    CLI::App* info = cli.Add(cli.tool, "info", "summary of the data set (JSON)", {"info"},
                             "Prints one JSON line: the number of tile records, VERDATA.MUL's entries by\n"
                             "file id, the patched tiles and the number of animated tiles.");
    cli.Runs(info, RunInfo);
}

}  // namespace tess::cli
