#include "patching/PatchCommands.h"

#include <string>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/Verdata.h"
#include "platform/Dialogs.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/ParseInt.h"

namespace tess {

namespace {

bool IsDestination(std::optional<std::int32_t> tile) { return tile && *tile >= 0 && *tile <= kLastTileRow; }

RebuildRequest ArtPatchOf(std::int32_t tile) {
    return {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(tile)};
}

}  // namespace

PopupItemStates PopupItemStatesFor(const Bitmap& picture, bool clipboardHasBitmap) {
    const bool hasPicture = !picture.IsBlankSize();
    PopupItemStates states;
    states.saveBitmap = states.saveDat = states.patchToVerdata = states.saveDatAndPatch = states.copyToClipboard =
        hasPicture;
    states.pasteBitmap = clipboardHasBitmap;
    return states;
}

std::optional<std::int32_t> DestinationTile(std::string_view text) {
    const std::optional<std::int32_t> value = ParseInteger(text);
    return IsDestination(value) ? value : std::nullopt;
}

RebuildOutcome PatchPictureToVerdata(ProgramState& state, std::optional<std::int32_t> destination, FileOps& ops,
                                     const MarkPatchedRow& mark) {
    if (state.Picture.IsBlankSize()) return RebuildOutcome::Failed;
    if (!IsDestination(destination)) {
        state.messages->Error("select VERDATA destination");
        return RebuildOutcome::Failed;
    }
    // From the staging file's first byte to its removal no other writer may touch it.
    const WriterLock lock = ops.LockWriters({state.Files.VerdataPath});
    if (!lock.MayWrite()) {
        state.messages->Error(WriterLockBusyMessage("VERDATA.MUL"));
        state.PatchPending = false;
        return RebuildOutcome::Failed;
    }
    const std::string staging = BesideVerdata(state, kStagingFileName);
    state.PatchPending = true;
    state.PatchSourcePath = staging;
    if (!EncodeStaticArtToFile(state, ops, staging)) return RebuildOutcome::Failed;
    const RebuildOutcome outcome = RebuildVerdata(state, ArtPatchOf(*destination), ops, mark);
    ops.Remove(staging);
    return outcome;
}

RebuildOutcome SaveDatAndPatchVerdata(ProgramState& state, std::optional<std::int32_t> destination,
                                      Dialogs& dialogs, FileOps& ops, const MarkPatchedRow& mark) {
    if (state.Picture.IsBlankSize()) return RebuildOutcome::Failed;
    // Saved now, or not: a cancel leaves pending whatever an earlier save left.
    const bool savedNow = SaveArtAsDat(state, dialogs, ops) == DatSaveOutcome::Saved;
    if (!IsDestination(destination)) {
        state.messages->Error("select VERDATA destination");
        return RebuildOutcome::Failed;
    }
    if (!state.PatchPending) return RebuildOutcome::Failed;
    // The animation patch stages its block in the same file and points the patch
    // source at it; only a DAT file chosen in this very dialog may have that name.
    if (!savedNow && state.PatchSourcePath == BesideVerdata(state, kStagingFileName)) return RebuildOutcome::Failed;
    return RebuildVerdata(state, ArtPatchOf(*destination), ops, mark);
}

}  // namespace tess
