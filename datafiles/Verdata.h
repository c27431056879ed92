#pragma once
// What the window reads of VERDATA.MUL: the marks of the patched tiles and the
// patched pictures. The file's layout and its index live in VerdataFile.h.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "datafiles/ArtDecoder.h"
#include "datafiles/VerdataFile.h"
#include "datafiles/VerdataWriter.h"

namespace tess {

struct ProgramState;
class FileOps;

inline constexpr const char* kVerdataNotFound = "VERDATA.MUL not found";

// (Re)opens VERDATA.MUL from VerdataPath and calls mark(row) for every entry with
// fileId 3 or 4 whose row lies in 0..16384. "VERDATA.MUL not found" when it cannot be opened.
bool ReadVerdataIndex(ProgramState& state, const std::function<void(std::int32_t)>& mark);
// The same without the message: false when VERDATA.MUL cannot be opened.
bool MarkVerdataRows(ProgramState& state, const std::function<void(std::int32_t)>& mark);

// Runs one call of the writer on the data set's VERDATA.MUL: the read handle is given
// up first (where a file held open cannot be replaced, only other programs may hold
// it), the writer's notes are shown once it has returned and its lock is free, and
// the index is read again (mark for each patched tile), which opens the handle again.
// Nothing is tried when VERDATA.MUL was not open to begin with ("VERDATA.MUL not found").
VerdataOutcome WriteVerdata(ProgramState& state, const std::function<VerdataOutcome(VerdataWriter&)>& write,
                            FileOps& ops, const std::function<void(std::int32_t)>& mark);

// Shows the patched picture (the last fileId 4 entry) of `tile` on the current target.
PictureOutcome ShowVerdataPicture(ProgramState& state, std::int32_t tile);

// ShowVerdataPicture for an art entry already looked up (nullptr: the tile has no patched
// picture), so that a caller showing many tiles reads the index once.
PictureOutcome ShowVerdataEntryPicture(ProgramState& state, const VerdataEntry* entry);

// A patched record read at f's position, its header passed over: the size, whether
// it lies within the 1024 pixels a side that patched pictures may have, and how the
// drawing of its lines onto target went (runs above 1000 stop it). A refused size
// draws nothing.
struct PatchedRecordRead {
    ArtRecordSize size;
    bool sizeAccepted = false;
    RunStatus status = RunStatus::Truncated;
};
PatchedRecordRead DrawPatchedRecord(std::FILE* f, Bitmap& target);

}  // namespace tess
