#pragma once
// The rebuild of VERDATA.MUL with one more entry, and the other new versions, as the
// window and the tool run them (through WriteVerdata, datafiles/Verdata.h).

#include <cstdint>
#include <functional>
#include <string>

#include "datafiles/Verdata.h"
#include "datafiles/VerdataWriter.h"

namespace tess {

struct ProgramState;
class FileOps;

enum class RebuildOutcome {
    Replaced,   // VERDATA.MUL holds the new version
    LeftInTmp,  // the system refused to replace VERDATA.MUL while held: the new version is in "verdata.tmp"
    Failed,     // nothing changed; a message said why
};

struct RebuildRequest {
    std::uint32_t fileId = kFileIdArt;  // 4: static art; 31: animation block
    std::uint32_t blockId = 0;          // 0x4000 + tile for art, block number for animation
};

// Appends the bytes of the file at `sourcePath` as a new entry (the file is kept).
// Shows the writer's notes, re-reads the index (calling mark for each patched tile)
// and clears PatchPending in every case. When VERDATA.MUL was not open to begin with
// ("VERDATA.MUL not found") nothing is tried and the handle stays closed.
RebuildOutcome RebuildVerdata(ProgramState& state, const RebuildRequest& request, const std::string& sourcePath,
                              FileOps& ops, const std::function<void(std::int32_t)>& mark);

// Any new version that `content` makes of VERDATA.MUL, through WriteVerdata.
VerdataOutcome ReplaceVerdata(ProgramState& state, VerdataContent& content, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark);

RebuildOutcome RebuildOutcomeOf(const VerdataOutcome& outcome);

// Path of a file beside VERDATA.MUL: FolderOf(VerdataPath) + name.
std::string BesideVerdata(const ProgramState& state, const char* name);

}  // namespace tess
