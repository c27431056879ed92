#pragma once
// Rebuilding VERDATA.MUL with one more entry.
//
// The new version is count + 1, the old entries with 20 added to each offset, the
// new entry (offset = old size + 20, length = source size, extra 1), the old data,
// the source's bytes. It is written under a private name ("verdata.tmp-<process
// id>") in the folder of the file VERDATA.MUL names (the target of a symbolic link,
// which stays a link), flushed and synced, then renamed over VERDATA.MUL, or, while
// another program holds VERDATA.MUL, to "verdata.tmp". So VERDATA.MUL is always the
// old or the new version, and a "verdata.tmp" is always a complete one. Any failure
// before the rename leaves VERDATA.MUL as it was and removes the private file.

#include <cstdint>
#include <functional>
#include <string>

namespace tess {

struct ProgramState;
class FileOps;

enum class RebuildOutcome {
    Replaced,   // VERDATA.MUL holds the new version
    LeftInTmp,  // VERDATA.MUL is in use: the new version is in "verdata.tmp"
    Failed,     // nothing changed; a message said why
};

struct RebuildRequest {
    std::uint32_t fileId = 4;   // 4: static art; 31: animation block
    std::uint32_t blockId = 0;  // 0x4000 + tile for art, block number for animation
};

// Appends the bytes of state.PatchSourcePath as a new entry. Shows its
// messages, re-reads the index (calling mark for each patched tile) and clears
// PatchPending in every case.
//
// Nothing is written unless VERDATA.MUL is open (state.Files.Verdata) and holds
// its whole index, the source can be opened and sized, and "verdata.tmp" can be
// created; every write, the flush, the sync and the close of "verdata.tmp" are
// checked, and a failure removes it and names what failed. The new file takes the
// old one's permission bits. When another program holds VERDATA.MUL (seen after
// our own handle is closed, or through a Replace that fails for it on Windows) the
// new version stays in "verdata.tmp" and VERDATA.MUL is not touched.
// A folder that cannot be synced after the rename is no failure: the data is in place.
// When VERDATA.MUL was not open to begin with ("VERDATA.MUL not found") the handle
// stays closed; in every other outcome ReadVerdataIndex opens it again.
//
// The whole rebuild runs under the writers' lock (FileOps::LockWriters); a writer
// that does not get it in time says so and writes nothing. Under the lock VERDATA.MUL
// is opened again through its path and read as it is on disk now; private files of
// writers that died mid-rebuild are removed. A "verdata.tmp" found there is put in
// place first when it is exactly a rebuild of VERDATA.MUL as it is now and no other
// program holds VERDATA.MUL (the new patch then goes on top of it); otherwise the
// rebuild refuses and says what verdata.tmp holds.
RebuildOutcome RebuildVerdata(ProgramState& state, const RebuildRequest& request, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark);

// Path of a file beside VERDATA.MUL: FolderOf(VerdataPath) + name.
std::string BesideVerdata(const ProgramState& state, const char* name);

// The staging file beside VERDATA.MUL that a patch command writes, has the rebuild
// append and then removes: the encoded picture of an art patch, or the block of
// an animation patch.
inline constexpr const char* kStagingFileName = "mirtoc.dat";

}  // namespace tess
