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
        Json verdata;
        verdata.Add("entries", static_cast<std::int64_t>(index->entries.size()));
        if (!index->complete) verdata.Add("declared", index->count);
        out.AddRaw("verdata", verdata.AddRaw("byFileId", ids.Str()).Str());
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
    if (const auto animated = CountAnimatedTiles(s))
        out.Add("animatedTiles", *animated);
    else
        out.AddNull("animatedTiles");
    std::printf("%s\n", out.Str().c_str());
    // An index that runs past the end of the file: what was read is shown, and the file called damaged.
    if (index && !index->complete) {
        Report("VERDATA.MUL is damaged: its index declares " + std::to_string(index->count) + " entries but the file ends after " +
               std::to_string(index->entries.size()));
        return kFailed;
    }
    return kOk;
}

}  // namespace tess::cli
