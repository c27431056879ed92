/*
 * Picks the source of a tile's picture and clears NoPicture before the art or VERDATA.MUL readers
 * draw it.
 */
#include "datafiles/TilePicture.h"

#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"

namespace tess {

PictureOutcome ShowTilePicture(ProgramState& state, std::int32_t tile, PictureSource source) {
    state.NoPicture = false;
    if (source == PictureSource::Patched) return ShowVerdataPicture(state, tile);
    // ShowArtPicture draws from the index entry this read leaves in the state.
    ReadArtIndexEntry(state, tile);
    return ShowArtPicture(state);
}

PictureOutcome ShowPatchedTilePicture(ProgramState& state, const VerdataEntry* entry) {
    state.NoPicture = false;
    return ShowVerdataEntryPicture(state, entry);
}

}  // namespace tess
