#pragma once
// The one writer of VERDATA.MUL. Every change goes through it: a new entry appended
// (an art patch, the first animation patch of a block), one animation record written
// in place, a rearranged file (compact, revert). Each call runs whole under the
// writers' lock and, in this order:
//
//  1. removes what killed writers left: their temporary versions of VERDATA.MUL and a
//     staging file "mirtoc.dat" (with its temporaries) beside VERDATA.MUL;
//  2. opens VERDATA.MUL through its path and reads its index as it is on disk now, so
//     a patch that another program made meanwhile is neither hidden nor overwritten;
//  3. puts a pending "verdata.tmp" in place first when it is exactly VERDATA.MUL plus one
//     patch (it was left where the system refused the replace), and refuses when it is
//     anything else; a pending version belongs to the one VERDATA.MUL it was made from;
//  4. refuses a read-only VERDATA.MUL and one whose index the checks call damaged,
//     before anything is written;
//  5. writes: a new version under a temporary name beside the file it replaces (the
//     target of a symbolic link, which stays a link), synced and renamed over it; or
//     exactly the 68 bytes of one record in place, synced. A reader (the game client, an
//     open editor) keeps the version it opened. Only where the system refuses to replace
//     a file that is held open (Windows) does the new version wait in "verdata.tmp".
//
// The writer takes values and hands back an outcome with its notes; it shows nothing,
// so no message box is open while the lock is held.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/Notices.h"
#include "datafiles/VerdataFile.h"
#include "platform/FileOps.h"

namespace tess {

// The staging file beside VERDATA.MUL: the encoded picture of an art patch, or the block
// of an animation patch, written before the patch and removed after it.
inline constexpr const char* kStagingFileName = "mirtoc.dat";

// VERDATA.MUL as the writer found it under the lock.
struct VerdataOnDisk {
    std::FILE* file = nullptr;   // open for reading
    std::int64_t size = 0;
    std::int64_t dataStart = 0;  // just after the index
    std::vector<VerdataEntry> entries;
};

// Where a new version's content goes.
class VerdataOutput {
public:
    virtual ~VerdataOutput() = default;
    // False when the new file could not be written.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Appends `length` bytes of `from`, starting at `start`; false when they could not
    // be read (or written).
    virtual bool Copy(std::FILE* from, std::int64_t start, std::int64_t length) = 0;
    // The file operations to read the old file through.
    virtual FileOps& Ops() = 0;
    // What a content that could not read the old file's bytes returns: false, noted as such.
    virtual bool ReadFailed() = 0;
};

// What a rearranged new version holds (compact, revert).
class VerdataContent {
public:
    virtual ~VerdataContent() = default;
    // With VERDATA.MUL as it is now: a refusal's text (nothing is written), or empty.
    // Setting `unchanged` stops without writing or saying anything.
    virtual std::string Check(const VerdataOnDisk& now, bool& unchanged) = 0;
    // The new version's whole content, from its first byte. False: the old file's bytes
    // could not be read, or the new file not written (the output knows which).
    virtual bool Write(const VerdataOnDisk& now, VerdataOutput& out) = 0;
    // The success box's text.
    virtual std::string Completed() const = 0;
};

enum class VerdataResult {
    Written,    // VERDATA.MUL holds the change
    LeftInTmp,  // the system refused to replace VERDATA.MUL while held: the new version is in "verdata.tmp"
    Unchanged,  // nothing to change: nothing written, nothing said
    Failed,     // nothing written; the notes say why
};

enum class VerdataWay { None, InPlace, Appended, Rewritten };

struct VerdataOutcome {
    VerdataResult result = VerdataResult::Failed;
    VerdataWay way = VerdataWay::None;
    Notes notes;  // to be shown in order, once the writer has returned
};

// Where a new entry's bytes come from: a file that stays as it is (a DAT file the user
// keeps), or bytes that the writer stages in "mirtoc.dat" for the patch.
struct PatchSource {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool staged = false;

    static PatchSource File(std::string path) { return {std::move(path), {}, false}; }
    static PatchSource Staged(std::vector<std::uint8_t> bytes) { return {{}, std::move(bytes), true}; }
};

class VerdataWriter {
public:
    // `verdataPath` as fileloc.cfg names it.
    explicit VerdataWriter(std::string verdataPath, FileOps& ops = SystemFileOps());

    // A new entry {fileId, blockId, old size + 20, source size, 1}: the new version is
    // count + 1, the old entries with 20 added to each offset, the new entry, the old
    // data, the source's bytes.
    VerdataOutcome Append(std::uint32_t fileId, std::uint32_t blockId, const PatchSource& source);

    // An animation record: `stagedBlock` is the 548-byte block with the record in `slot`.
    // When the block has an animation entry, only the record's 68 bytes inside that
    // entry's copy are written; otherwise the staged block is appended as a new entry.
    VerdataOutcome PatchAnimation(std::uint32_t block, std::size_t slot, std::span<const std::uint8_t> stagedBlock);

    // A new version that `content` makes of VERDATA.MUL as it is now.
    VerdataOutcome Rewrite(VerdataContent& content);

    // The pending version's path for this VERDATA.MUL: "verdata.tmp" beside a file named
    // VERDATA.MUL (in any case), "<name>.verdata.tmp" beside any other.
    std::string PendingPath() const;
    std::string StagingPath() const;

private:
    std::string path_;
    FileOps& ops_;
};

}  // namespace tess
