#pragma once
// The program-wide state, one instance owned by the window (or the command-line
// tool) and passed by reference to the routines that use it.

#include <cstdint>
#include <string>

#include "datafiles/ArtDecoder.h"
#include "datafiles/DataFileSet.h"
#include "datafiles/TileData.h"
#include "platform/Bitmap.h"

namespace tess {

class Messages;

struct ProgramState {
    explicit ProgramState(Messages& m, const DecodeRules& r = kFullEditorRules) : messages(&m), rules(r) {}

    Messages* messages;  // not owned
    DecodeRules rules;   // how the art decoders read ART.MUL records

    DataFileSet Files;
    std::int32_t SelectedTile = 0;
    TileRecord CurrentTile{};
    TileRecord LoadedTile{};

    // Art decoders.
    std::int32_t ArtOffset = 0;
    bool ArtOffsetValid = false;   // false: the last index read found no entry, nothing to show
    bool NoPicture = false;
    bool DrawToFrameBitmap = false;
    Bitmap FrameBitmap;            // empty until the frame strip draws
    Bitmap Picture = Bitmap::Blank();  // the picture box Image1's picture

    // Patch state.
    std::string PatchSourcePath;
    bool PatchPending = false;
};

}  // namespace tess
