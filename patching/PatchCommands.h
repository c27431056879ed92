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

// Enabled state of each popup item, named as the items are. "open .BMP" is always
// enabled; `c1` ("copy to clipboard") exists in the full editor only.
struct PopupStates {
    bool Savebitmap1 = false;
    bool SaveasDAT1 = false;
    bool openBMP1 = true;
    bool patchtoVERDATA1 = false;
    bool patchandkeepDAT1 = false;
    bool Pastebitmap1 = false;
    bool c1 = false;
    bool operator==(const PopupStates&) const = default;
};

// Run before the popup opens: everything that saves, encodes, patches or copies
// needs a picture that is not the blank 300 x 300 one; "Paste bitmap" needs a
// bitmap on the clipboard.
PopupStates PopupMenu1Popup(const Bitmap& picture, bool clipboardHasBitmap);

// The destination tile held by the text of `vdest`: a whole number from 0 to 16384.
// Empty or anything else: no destination.
std::optional<std::int32_t> DestinationTile(std::string_view vdestText);

using MarkPatchedRow = std::function<void(std::int32_t)>;

// "patch to VERDATA": encodes the picture into "mirtoc.dat" beside VERDATA.MUL,
// rebuilds VERDATA.MUL with it as the new art of the destination tile and removes
// the staging file, all under the writers' lock, so no other writer of this data set
// truncates or reads the staging file meanwhile. No destination: "select VERDATA
// destination". Does nothing for the blank 300 x 300 picture. Failed whenever
// VERDATA.MUL was not patched.
RebuildOutcome patchtoVERDATA1Click(ProgramState& state, std::string_view vdestText, FileOps& ops,
                                    const MarkPatchedRow& mark);

// "patch and keep DAT": "Save as .DAT" first; then, with a destination, rebuilds
// VERDATA.MUL from the DAT file just written or, when the dialog was cancelled,
// from the one an earlier save left pending (never from the staging file, which
// may hold an animation block by then). The DAT file is kept. No destination:
// "select VERDATA destination" after the save. Does nothing for the blank picture.
RebuildOutcome patchandkeepDAT1Click(ProgramState& state, std::string_view vdestText, Dialogs& dialogs,
                                     FileOps& ops, const MarkPatchedRow& mark);

// "Save as .DAT".
void SaveasDAT1Click(ProgramState& state, Dialogs& dialogs, FileOps& ops);

}  // namespace tess
