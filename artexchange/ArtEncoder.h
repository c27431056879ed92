#pragma once
// The art encoder: the shown picture to one StaticArtRecord, and DAT files.
//
// Record layout written: header 255, width, height (16 bits each), one lineStart
// per line (words from the start of the run data, line 0 at 0), then each line's
// runs (skip, count, count Pixel16) and an end-of-line marker (0, 0).
// A pixel is transparent when its 24-bit colour is exactly black or exactly white.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tess {

struct ProgramState;
class Dialogs;
class FileOps;

enum class EncodeError {
    None,
    NoLines,     // height 0 (or a negative size)
    TooLarge,    // a line would start at 32768 words or more: the readers could not reach it
};

// Converts the picture to 24 bits per pixel in place (it stays converted) and
// encodes it into `out` (replaced). On an error `out` is left empty.
EncodeError EncodeStaticArtRecord(Bitmap& picture, std::vector<std::uint8_t>& out);

// The message shown for an encoder refusal.
std::string EncodeErrorMessage(EncodeError e);

// Encodes state.Picture and writes it to `path` through `ops` with WriteWholeFile:
// the record is built first, so a refused picture touches no file, and a file
// already at `path` is replaced only by a complete record.
// Messages: the refusal's text, "cannot create file" (also for a target that may
// not be replaced: read-only, a folder, a FIFO), or (a failed write, sync or rename,
// the file at `path` as it was) "cannot write file; nothing was saved".
// On failure PatchPending is cleared; on success no patch state is touched: the
// callers set PatchPending and PatchSourcePath ("patch to VERDATA" before the
// call, SaveArtAsDat after a successful write).
bool EncodeStaticArtToFile(ProgramState& state, FileOps& ops, const std::string& path);

enum class DatSaveOutcome {
    Saved,      // the DAT file is written; PatchPending is set and PatchSourcePath names it
    Cancelled,  // the dialog was cancelled, or the picture is the blank 300 x 300 one: nothing changed
    Failed,     // a message said why; PatchPending is cleared
};

// "Save as .DAT": nothing for a 300 x 300 picture; swaps the save dialog's
// default extension, file name and filter to "dat", "tile.dat", "dat-file|*.dat"
// for the one run and puts them back.
DatSaveOutcome SaveArtAsDat(ProgramState& state, Dialogs& dialogs, FileOps& ops);

}  // namespace tess
