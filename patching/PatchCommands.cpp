/*
 * Implements the popup menu's enabling rule, the parsing of the destination tile text and the two
 * patch commands. Both commands do nothing for the blank picture and fail without a destination
 * from 0 to kLastTileRow. "patch to VERDATA" encodes the picture and appends it through
 * WriteVerdata as a staged source. "patch and keep DAT" saves a DAT file first, then rebuilds from
 * whichever DAT file is pending. A tile always maps to block kStaticBlockBase + tile of the art
 * file.
 */
#include "patching/PatchCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/Verdata.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/ParseInt.h"

namespace tess {

namespace {

// Accepts 0 through kLastTileRow inclusive; an empty optional, as from text that does not parse,
// is no destination.
bool IsDestination(std::optional<std::int32_t> tile) { return tile && *tile >= 0 && *tile <= kLastTileRow; }

// Tile 5 becomes block kStaticBlockBase + 5. Callers check IsDestination first, so the cast never
// sees a negative tile.
RebuildRequest ArtPatchOf(std::int32_t tile) {
    return {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(tile)};
}

}  // namespace

PopupItemStates PopupItemStatesFor(const Bitmap& picture, bool clipboardHasBitmap) {
    const bool hasPicture = !picture.IsBlankSize();
    PopupItemStates states;
    // All five picture-dependent items share one flag, while openBitmap keeps its default of true.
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
    // The picture is encoded first: a picture that cannot be encoded touches no file.
    std::vector<std::uint8_t> record;
    if (const EncodeError e = EncodeStaticArtRecord(state.Picture, record); e != EncodeError::None) {
        state.messages->Error(EncodeErrorMessage(e));
        state.PatchPending = false;
        return RebuildOutcome::Failed;
    }
    // The staging path becomes the pending source. SaveDatAndPatchVerdata refuses that path unless
    // its own dialog has just chosen it.
    state.PatchSourcePath = BesideVerdata(state, kStagingFileName);
    const RebuildRequest request = ArtPatchOf(*destination);
    const VerdataOutcome outcome = WriteVerdata(
        state,
        [&](VerdataWriter& w) { return w.Append(request.fileId, request.blockId, PatchSource::Staged(std::move(record))); },
        ops, mark);
    // Cleared whatever the outcome, so a later "patch and keep DAT" that saves nothing fails at
    // its pending check.
    state.PatchPending = false;
    return RebuildOutcomeOf(outcome);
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
    // Nothing to rebuild from: no DAT save is pending, or a patch to VERDATA has cleared it since.
    if (!state.PatchPending) return RebuildOutcome::Failed;
    // "patch to VERDATA" names its staging file as the patch source; only a DAT file
    // chosen in this very dialog may have that name.
    if (!savedNow && state.PatchSourcePath == BesideVerdata(state, kStagingFileName)) return RebuildOutcome::Failed;
    // The DAT file is passed only as a path and nothing here removes it, so it is kept.
    return RebuildVerdata(state, ArtPatchOf(*destination), state.PatchSourcePath, ops, mark);
}

}  // namespace tess
