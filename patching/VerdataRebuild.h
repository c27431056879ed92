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
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafiles/Verdata.h"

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

// Any new version of VERDATA.MUL goes in place the way the rebuild's does; what it
// holds comes from a VerdataContent. ReplaceVerdata below is the rebuild with its
// content left open: RebuildVerdata is ReplaceVerdata with the content "index + 1,
// the old data, the source".

// VERDATA.MUL as the replace found it under the writers' lock.
struct VerdataOnDisk {
    std::FILE* file = nullptr;   // open for reading
    std::int64_t size = 0;
    std::int64_t dataStart = 0;  // just after the index
    std::vector<VerdataEntry> entries;
};

// VERDATA.MUL's count and index as `f` holds them now, read through `ops`. Nothing,
// with `error` set to the message to show, when they cannot be read ("cannot read
// VERDATA.MUL; ...") or the file is shorter than its own index or counts fewer than
// no entries ("VERDATA.MUL is damaged: ..."); nothing is allocated beyond what the
// file's own length can hold.
std::optional<VerdataOnDisk> ReadVerdataOnDisk(std::FILE* f, FileOps& ops, const char*& error);

// Where a content writes the new version. Each call answers nullptr, or the message
// that tells why the new version could not be written.
class VerdataOutput {
public:
    virtual ~VerdataOutput() = default;
    virtual const char* Write(std::span<const std::uint8_t> bytes) = 0;
    // Appends `length` bytes of `from`, starting at `start`; a failed read answers `readError`.
    virtual const char* Copy(std::FILE* from, std::int64_t start, std::int64_t length, const char* readError) = 0;
};

// "cannot read VERDATA.MUL; VERDATA.MUL is unchanged": what a content says when a copy of
// the old file's bytes cannot read them.
extern const char* const kCannotReadVerdata;

// What a new version of VERDATA.MUL holds. Every step answers nullptr or the message of
// a refusal; a refusal writes nothing.
class VerdataContent {
public:
    virtual ~VerdataContent() = default;
    // Under the lock, before a waiting verdata.tmp is looked at: opens what the content reads.
    virtual const char* Open(FileOps& ops);
    // Before the new file is made, with VERDATA.MUL as it is now. Setting `unchanged`
    // stops the replace without writing or saying anything.
    virtual const char* Check(const VerdataOnDisk& now, bool& unchanged);
    // The new version's whole content, from its first byte.
    virtual const char* Write(const VerdataOnDisk& now, VerdataOutput& out) = 0;
    // Once the new file is complete and closed.
    virtual void Close(FileOps& ops);
    // The success box's text.
    virtual const char* Completed() const = 0;
};

enum class ReplaceOutcome {
    Replaced,
    LeftInTmp,
    Failed,
    Unchanged,  // the content found nothing to change: nothing written, nothing said
};

// The rebuild's steps around `content`: the writers' lock, VERDATA.MUL opened again
// under it, leftovers removed, a waiting verdata.tmp put in place, the private file
// with the old permission bits, synced, renamed over VERDATA.MUL or to verdata.tmp
// while another program holds it, the index read again (mark for each patched tile).
ReplaceOutcome ReplaceVerdata(ProgramState& state, VerdataContent& content, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark);

// Path of a file beside VERDATA.MUL: FolderOf(VerdataPath) + name.
std::string BesideVerdata(const ProgramState& state, const char* name);

// The staging file beside VERDATA.MUL that a patch command writes, has the rebuild
// append and then removes: the encoded picture of an art patch, or the block of
// an animation patch.
inline constexpr const char* kStagingFileName = "mirtoc.dat";

// What a patch of VERDATA.MUL says when it is done, in a box captioned "SUCCES".
inline constexpr const char* kPatchCompleted = "patch completed succesfully";

}  // namespace tess
