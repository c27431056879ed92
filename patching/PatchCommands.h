#pragma once
// The popup menu's enabling rules and the two patch commands, "patch to VERDATA"
// and "patch and keep DAT". The window wires them to its menu; the command-line
// tool calls them too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "patching/VerdataRebuild.h"

namespace tess {

struct ProgramState;
class Bitmap;
class Dialogs;
class FileOps;

// Whether each command of the picture's popup menu is offered. Opening a bitmap
// file always is; copying to the clipboard exists in the full editor only.
struct PopupItemStates {
    bool saveBitmap = false;
    bool saveDat = false;
    bool openBitmap = true;
    bool patchToVerdata = false;
    bool saveDatAndPatch = false;
    bool pasteBitmap = false;
    bool copyToClipboard = false;
    bool operator==(const PopupItemStates&) const = default;
};

// Set before the popup opens: everything that saves, encodes, patches or copies
// needs a picture that is not the blank 300 x 300 one; pasting needs a bitmap on
// the clipboard.
PopupItemStates PopupItemStatesFor(const Bitmap& picture, bool clipboardHasBitmap);

// The destination tile that a text names: a whole number from 0 to 16384.
// Empty or anything else: no destination.
std::optional<std::int32_t> DestinationTile(std::string_view text);

using MarkPatchedRow = std::function<void(std::int32_t)>;

// "patch to VERDATA": encodes the picture into the staging file beside VERDATA.MUL,
// rebuilds VERDATA.MUL with it as the new art of `destination` and removes the
// staging file, all under the writers' lock, so no other writer of this data set
// truncates or reads the staging file meanwhile. No destination (or one outside 0 to 16384): "select VERDATA
// destination". Does nothing for the blank 300 x 300 picture. Failed whenever
// VERDATA.MUL was not patched.
RebuildOutcome PatchPictureToVerdata(ProgramState& state, std::optional<std::int32_t> destination, FileOps& ops,
                                     const MarkPatchedRow& mark);

// "patch and keep DAT": "Save as .DAT" first; then, with a destination, rebuilds
// VERDATA.MUL from the DAT file just written or, when the dialog was cancelled,
// from the one an earlier save left pending (never from the staging file, which
// may hold an animation block by then). The DAT file is kept. No destination:
// "select VERDATA destination" after the save. Does nothing for the blank picture.
RebuildOutcome SaveDatAndPatchVerdata(ProgramState& state, std::optional<std::int32_t> destination,
                                      Dialogs& dialogs, FileOps& ops, const MarkPatchedRow& mark);

}  // namespace tess
