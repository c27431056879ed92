#pragma once
// The animation section: the list of animated tiles, the table of animation patches
// in VERDATA.MUL, the loader that builds them, and the effective block of a tile.

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "animation/AnimData.h"
#include "datafiles/Verdata.h"

namespace tess {

struct ProgramState;

// The tiles listed as animated, in the loader's order (duplicates kept), with an O(1)
// membership test beside the list (row painting asks for every painted cell).
class AnimatedTileList {
public:
    void Clear();
    void Add(std::int64_t tile);
    const std::vector<std::int64_t>& InOrder() const { return inOrder_; }
    bool Contains(std::int64_t tile) const { return members_.contains(tile); }
    bool Contains(std::string_view numberText) const;  // column 1's text: decimal digits, no sign or padding

private:
    std::vector<std::int64_t> inOrder_;
    std::unordered_set<std::int64_t> members_;
};

// The animation editor's share of the program-wide state. Owned by whoever runs the
// animation editor (the window's animation editor, or a tessarol-cli session); the
// static-only program never makes one.
struct AnimationState {
    bool loaded = false;                   // a load has succeeded (nAnim/pAnim enabled from then on)
    std::vector<VerdataEntry> patchTable;  // AnimPatchTable: every fileId 31 entry, index order, no cap
    AnimatedTileList animatedTiles;        // AnimatedTiles
    AnimRecord editRecord{};               // EditRecord
    int stripOffset = 0;                   // StripOffset
};

inline constexpr const char* kAnimLoadFailed =
    "failed to load animdata.mul. Config file incorrect or main application not started";

// Button1Click's work: VerdataPath must be set, fileloc.cfg read as lines, the fifth
// line untrimmed opened "rb" as animdata.mul (into state.Files.AnimData, replacing and
// closing the previous handle only on success), the list and the table rebuilt (a
// VERDATA.MUL that is not open gives an empty table). On failure ShowMessage("failed
// to load animdata.mul. Config file incorrect or main application not started") and
// nothing changes: a failed repeat keeps the previous successful load. True on success.
// A fileloc.cfg that cannot be opened at all is the platform's error report instead.
bool LoadAnimationSection(ProgramState& state, AnimationState& anim);

// Reads the list and the table again from the open files as they are now (the loader's
// list and table steps only); does nothing unless anim.loaded. For after a rebuild.
void RefreshAnimationSection(ProgramState& state, AnimationState& anim);

struct EffectiveBlock {
    AnimBlock block;       // a block missing or cut short in its file reads as eight records without animation (all zero)
    bool fromVerdata = false;
    std::int64_t offset = 0;  // where it was read (in VERDATA.MUL or animdata.mul)
};
// The last patchTable entry with blockId b wins (read from VERDATA.MUL), else block b of animdata.mul.
EffectiveBlock ReadEffectiveBlock(ProgramState& state, const AnimationState& anim, std::int32_t block);

}  // namespace tess
