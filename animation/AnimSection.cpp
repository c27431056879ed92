/*
 * Builds and keeps the animation section's view of the data: the set of animated tiles, the table
 * of VERDATA.MUL animation entries, and the block in effect for a tile. LoadAnimationSection opens
 * animdata.mul from the config file and then calls ReadListAndTable. That function filters
 * VERDATA.MUL's index down to fileId 31 and passes the resulting table and animdata.mul to
 * ListAnimatedTiles. RefreshAnimationSection repeats only that last step, and only after a
 * successful load. ReadEffectiveBlock depends on patchTable being current, because it takes the
 * last matching entry there before falling back to animdata.mul.
 */
#include "animation/AnimSection.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "animation/AnimDataFile.h"
#include "datafiles/ConfigFile.h"
#include "datafiles/ProgramState.h"
#include "platform/FileHandle.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// The fifth line of fileloc.cfg (for a set that goes by its usual names, the usual
// name), found as FindDataFile finds it; the platform's report when fileloc.cfg cannot
// be opened at all.
std::optional<std::string> ConfiguredAnimDataPath(const DataFileSet& files, Messages& messages, bool& reported) {
    // Unlike AnimDataPath, a config file that will not open is reported here through the platform
    // error, and `reported` tells the caller that a message has already been shown.
    std::ifstream in(ConfigFilePath(), std::ios::binary);
    // A set that goes by its usual names needs no config file, so the usual name is used directly.
    if (!in && files.ByUsualNames) return FindDataFile(kUsualDataFileNames[4]);
    if (!in) {
        messages.ShowPlatformError(std::string("Cannot open file \"") + kConfigFileName + "\"");
        reported = true;
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> line = FifthConfigLine(text);
    // Fewer than five lines gives nothing, which the loader turns into its own failure message.
    if (!line) return std::nullopt;
    return FindDataFile(*line);
}

// The list and the table from animdata.mul and VERDATA.MUL as they are now.
void ReadListAndTable(ProgramState& state, AnimationState& anim) {
    std::vector<VerdataEntry> table;
    std::FILE* verdata = state.Files.Verdata.get();
    if (verdata != nullptr) {
        // An index that cannot be read leaves the table empty, so only the blocks of animdata.mul
        // are listed.
        if (const auto index = ReadVerdataEntries(verdata)) {
            std::copy_if(index->entries.begin(), index->entries.end(), std::back_inserter(table),
                         [](const VerdataEntry& e) { return e.fileId == kFileIdAnim; });
        }
    }
    // The list is rebuilt from scratch, so tiles that are no longer animated drop out.
    anim.animatedTiles.Clear();
    for (const std::int64_t tile : ListAnimatedTiles(state.Files.AnimData.get(), verdata, table)) anim.animatedTiles.Add(tile);
    // The table is replaced only after ListAnimatedTiles has used it.
    anim.patchTable = std::move(table);
}

}  // namespace

void AnimatedTileList::Clear() {
    // Both containers are cleared together so that Contains and InOrder stay in agreement.
    inOrder_.clear();
    members_.clear();
}

void AnimatedTileList::Add(std::int64_t tile) {
    inOrder_.push_back(tile);
    // A duplicate tile is appended to inOrder_ again, while the set keeps a single copy.
    members_.insert(tile);
}

bool AnimatedTileList::Contains(std::string_view numberText) const {
    // The list holds numbers written without sign or padding: "07" or "+7" names no listed tile.
    if (numberText.empty() || (numberText.size() > 1 && numberText.front() == '0')) return false;
    if (!std::all_of(numberText.begin(), numberText.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    std::int64_t tile = 0;
    // from_chars reports a digit string past the int64 range as an error, so a huge number counts
    // as not listed instead of wrapping.
    const auto [end, error] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), tile);
    return error == std::errc() && end == numberText.data() + numberText.size() && Contains(tile);
}

bool LoadAnimationSection(ProgramState& state, AnimationState& anim) {
    // A missing VerdataPath fails the load only after the config file has been checked, so a
    // config file that cannot be opened still gets the platform's report.
    bool failed = state.Files.VerdataPath.empty();
    bool reported = false;
    const std::optional<std::string> path = ConfiguredAnimDataPath(state.Files, *state.messages, reported);
    if (reported) return false;
    FileHandle opened;
    // The new handle is held aside until every step has succeeded, so a failed load keeps the
    // previous animdata.mul open.
    if (!path || !opened.Open(path->c_str(), "rb")) failed = true;
    if (failed) {
        state.messages->ShowMessage(kAnimLoadFailed);
        return false;
    }
    state.Files.AnimData = std::move(opened);  // closes the handle of the previous load
    // loaded is set before ReadListAndTable runs, and from then on it lets RefreshAnimationSection
    // do its work.
    anim.loaded = true;
    ReadListAndTable(state, anim);
    return true;
}

void RefreshAnimationSection(ProgramState& state, AnimationState& anim) {
    if (anim.loaded) ReadListAndTable(state, anim);
}

EffectiveBlock ReadEffectiveBlock(ProgramState& state, const AnimationState& anim, std::int32_t block) {
    EffectiveBlock out;
    // A negative block returns the default: an all-zero block, marked as from animdata.mul, at
    // offset 0.
    if (block < 0) return out;
    // The last entry wins, so a later VERDATA.MUL entry for the same block overrides an earlier
    // one.
    const auto patch = LastEntryOf(anim.patchTable, kFileIdAnim, static_cast<std::uint32_t>(block));
    std::FILE* f = nullptr;
    if (patch) {
        out.fromVerdata = true;
        out.offset = anim.patchTable[*patch].offset;
        f = state.Files.Verdata.get();
    } else {
        // For example, block 2 is read at offset 1096 of animdata.mul.
        out.offset = static_cast<std::int64_t>(kAnimBlockSize) * block;
        f = state.Files.AnimData.get();
    }
    // A failed read leaves the all-zero block, while offset still records where the block was
    // sought.
    if (const std::optional<AnimBlock> read = ReadAnimBlock(f, out.offset)) out.block = *read;
    return out;
}

}  // namespace tess
