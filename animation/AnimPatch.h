#pragma once
// sAnim: writing the edited animation record into VERDATA.MUL.
//
// A VERDATA.MUL patch of animation data replaces a whole 548-byte block, so the
// record travels inside one: block b of animdata.mul with slot s replaced by the
// edited record is staged in "mirtoc.dat" beside VERDATA.MUL. Then, when VERDATA.MUL
// already holds an animation entry (fileId 31) for block b, only the 68 bytes of
// slot s inside that entry's copy are overwritten in place; otherwise VERDATA.MUL is
// rebuilt with one more entry {31, b, old size + 20, 548, 1} whose data is the
// staged block. The staging file is removed afterwards.

#include <cstdint>
#include <cstdio>
#include <array>
#include <functional>
#include <optional>

#include "animation/AnimData.h"
#include "datafiles/VerdataFile.h"

namespace tess {

struct ProgramState;
struct AnimationState;
class FileOps;

enum class AnimPatchWay {
    None,     // nothing was tried: a count of 0, animdata.mul, the lock or VERDATA.MUL's state stopped it
    InPlace,  // the block had an entry: slot s of its copy was (to be) overwritten
    Rebuild,  // the block had none: VERDATA.MUL was (to be) rebuilt with a new entry
};

enum class AnimPatchResult {
    Patched,    // VERDATA.MUL holds the record
    LeftInTmp,  // the system refused to replace VERDATA.MUL while held: the rebuilt version waits in "verdata.tmp"
    Failed,     // a message said why and what VERDATA.MUL holds
};

struct AnimPatchOutcome {
    AnimPatchWay way = AnimPatchWay::None;
    AnimPatchResult result = AnimPatchResult::Failed;
    bool operator==(const AnimPatchOutcome&) const = default;
};

// Button5Click's work: patches anim.editRecord as the record of state.SelectedTile.
// A frame count of 0 does nothing and says nothing. Otherwise the reserved bytes 64
// and 67 of the record are set to 0, the block to patch is staged from animdata.mul,
// and the writer puts it into VERDATA.MUL: in place when the block has an animation
// entry in VERDATA.MUL as it is on disk then, otherwise as a new entry (see
// datafiles/VerdataWriter.h). Its notes are shown once it is done.
//
// Afterwards, whatever happened, the read handle of VERDATA.MUL is open again where
// the file can be opened, anim.patchTable and anim.animatedTiles are read again from
// the files, and the art patch commands' source and pending state are untouched.
// `mark` hears the patched tiles when the index is read again.
AnimPatchOutcome PatchAnim(ProgramState& state, AnimationState& anim, FileOps& ops,
                           const std::function<void(std::int32_t)>& mark);

// The block that a patch of `tile`'s record writes: block b of animdata.mul with slot s
// replaced by `record`. A block that animdata.mul does not hold whole reads as zeros, as
// lAnim reads it. Nothing when animdata.mul cannot be read.
std::optional<std::array<std::uint8_t, kAnimBlockSize>> StagedAnimBlock(std::FILE* animData, std::int32_t tile,
                                                                        const AnimRecord& record, FileOps& ops);

}  // namespace tess
