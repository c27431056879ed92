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
#include <functional>

#include "animation/AnimData.h"
#include "datafiles/Verdata.h"

namespace tess {

struct ProgramState;
struct AnimationState;
class FileOps;

enum class AnimPatchWay {
    None,     // nothing was tried: a count of 0, the lock, the staging file or the index stopped it
    InPlace,  // the block had an entry: slot s of its copy was (to be) overwritten
    Rebuild,  // the block had none: VERDATA.MUL was (to be) rebuilt with a new entry
};

enum class AnimPatchResult {
    Patched,    // VERDATA.MUL holds the record
    LeftInTmp,  // VERDATA.MUL was in use: the rebuilt version waits in "verdata.tmp"
    Failed,     // a message said why and what VERDATA.MUL holds
};

struct AnimPatchOutcome {
    AnimPatchWay way = AnimPatchWay::None;
    AnimPatchResult result = AnimPatchResult::Failed;
    bool operator==(const AnimPatchOutcome&) const = default;
};

// Button5Click's work: patches anim.editRecord as the record of state.SelectedTile.
// A frame count of 0 does nothing and says nothing. Otherwise the reserved bytes 64
// and 67 of the record are set to 0 and the whole patch, from the staging file's
// first byte to its removal, runs under the writers' lock of VERDATA.MUL (busy: the
// lock's message, nothing written). Under the lock VERDATA.MUL is opened again
// through its path and the way and the offset are taken from its index as it is on
// disk then, never from anim.patchTable, so a patch that another program made
// meanwhile is neither hidden by a rebuild nor written over at a stale offset.
//
// Afterwards, whatever happened, the read handle of VERDATA.MUL is open again where
// the file can be opened ("VERDATA.MUL not found" otherwise), anim.patchTable and
// anim.animatedTiles are read again from the files, the staging file is gone, and
// state.PatchSourcePath and state.PatchPending are what they were before: an
// animation patch leaves the art patch commands' source alone. `mark` hears the
// patched tiles when the rebuild re-reads the index.
AnimPatchOutcome PatchAnim(ProgramState& state, AnimationState& anim, FileOps& ops,
                           const std::function<void(std::int32_t)>& mark);

// The steps of PatchAnim, each run under the lock that PatchAnim holds.

// Builds the staged block (block b of animdata.mul, slot s replaced by `record`) and
// writes it to `staging`, open for writing, which it closes. A block that animdata.mul
// does not hold whole reads as zeros, as lAnim reads it. False, with the message
// shown, when animdata.mul cannot be read or the staging file not written.
bool WriteAnimStaging(ProgramState& state, const AnimRecord& record, std::FILE* staging, FileOps& ops);

// Overwrites slot s of the copy that `entry` names with slot s of the staged block
// read from `staging`: one write of the 68 bytes at entry.offset + 4 + 68 * s, then a
// flush and a sync, every step checked. Refuses, with VERDATA.MUL unchanged, when the
// copy does not lie inside the file or another process holds VERDATA.MUL open. The
// read handle is closed for the write and opened again in every case.
AnimPatchResult PatchAnimInPlace(ProgramState& state, const VerdataEntry& entry, std::FILE* staging, FileOps& ops);

// The rebuild way: RebuildVerdata with {fileId 31, blockId b} and the staging file
// as its source (state.PatchSourcePath must name it).
AnimPatchResult AppendAnimPatch(ProgramState& state, FileOps& ops, const std::function<void(std::int32_t)>& mark);

}  // namespace tess
