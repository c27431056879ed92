#pragma once
// A tile's picture from the source the caller chooses: the window's selection and
// its "Show Verdata" box, the frame strip (tile SelectedTile + offset, into
// FrameBitmap) and the command-line tool's export all show pictures through it.

#include <cstdint>

#include "datafiles/ArtDecoder.h"

namespace tess {

struct ProgramState;
struct VerdataEntry;

enum class PictureSource {
    Art,      // ART.MUL through ARTIDX.MUL
    Patched,  // the tile's last art entry in VERDATA.MUL
};

// The selection's choice: a tile marked as patched shows its patched picture when
// patched pictures are the default ("Default to Verdata"), every other tile its art.
constexpr PictureSource SelectionSource(bool marked, bool defaultToPatched) {
    return marked && defaultToPatched ? PictureSource::Patched : PictureSource::Art;
}

// Clears NoPicture, then shows `tile`'s picture from `source` on the current target
// (FrameBitmap while DrawToFrameBitmap is set and the rules have a frame target).
// SelectedTile is neither read nor changed.
PictureOutcome ShowTilePicture(ProgramState& state, std::int32_t tile, PictureSource source);

// ShowTilePicture from PictureSource::Patched with the tile's art entry already looked up
// (VerdataIndex::LastArt), for callers that show many tiles on one reading of the index.
PictureOutcome ShowPatchedTilePicture(ProgramState& state, const VerdataEntry* entry);

}  // namespace tess
