#pragma once
// Looking after VERDATA.MUL: which entries later ones hide, what is wrong with a file,
// and the new versions that compact it or take a patch out of it again. The new
// versions go in place through ReplaceVerdata, as a patch does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafiles/ArtRuns.h"
#include "datafiles/Verdata.h"
#include "patching/VerdataRebuild.h"

namespace tess {

struct ProgramState;
class FileOps;

// True for each entry that no later entry with the same fileId and blockId hides.
std::vector<bool> LiveEntries(std::span<const VerdataEntry> entries);

// The tile-list row of an art or tile-data entry (blockId - 0x4000 in 0..16384);
// nothing for other entries.
std::optional<std::int32_t> RowOfEntry(const VerdataEntry& e);

// The bytes from an entry's offset that its reader takes: its length, and for an
// animation entry at least the 548 bytes of a block, whatever its length says.
std::int64_t ReadLength(const VerdataEntry& e);

// One line of `verdata list`.
struct VerdataListRow {
    VerdataEntry entry;
    bool live = true;
    std::optional<std::int32_t> row;       // RowOfEntry
    std::optional<ArtRecordSize> picture;  // art entries: the record's width and height as read
};
// The index of f read once, with each art entry's width and height read at its
// offset + 4. Nothing when f has not even a count.
std::optional<std::vector<VerdataListRow>> ListVerdata(std::FILE* f);

enum class VerdataProblemKind {
    CountBeyondFile,   // the count names more entries than the file holds
    DataOutsideFile,   // an entry's data end beyond the end of the file
    DataInIndex,       // an entry's data start inside the count or the index
    OverlappingData,   // an entry's data overlap those of an entry before it in the file
    ArtDoesNotDecode,  // an art entry's record is not read whole within its length
    AnimationLength,   // an animation entry whose length is not one block of 548 bytes
};
const char* ProblemName(VerdataProblemKind kind);

struct VerdataProblem {
    VerdataProblemKind kind = VerdataProblemKind::CountBeyondFile;
    std::size_t index = 0;     // the entry (CountBeyondFile: the first one missing)
    VerdataEntry entry{};
    std::size_t other = 0;     // OverlappingData: the entry whose data it overlaps
    VerdataEntry otherEntry{};
    std::int64_t count = 0;    // CountBeyondFile: what the count says
    std::string reason;        // ArtDoesNotDecode: why, as the decoder stopped
};

struct VerdataCheck {
    std::int64_t fileSize = 0;
    std::int64_t dataStart = 0;
    std::size_t entries = 0;  // those in the file
    std::vector<VerdataProblem> problems;
};

// Reads the index once, then seeks once to each art entry in the file and decodes its
// record. `progress(done, total)` hears of the entries checked. Nothing when f has not
// even a count.
std::optional<VerdataCheck> CheckVerdata(std::FILE* f,
                                         const std::function<void(std::size_t, std::size_t)>& progress = {});

// A new version of VERDATA.MUL made of the old one's pieces: the entries with their
// new offsets, then the listed ranges of the old file in order.
struct VerdataLayout {
    struct Span {
        std::int64_t start = 0;
        std::int64_t length = 0;
    };
    std::vector<VerdataEntry> entries;
    std::vector<Span> spans;  // ascending, apart
    std::size_t removedEntries = 0;
    std::int64_t oldSize = 0;
    std::int64_t NewSize() const;
};

// What a planner makes of VERDATA.MUL as it is now.
struct VerdataPlan {
    VerdataLayout layout;
    std::string refusal;     // not empty: nothing is written, and this is said
    bool unchanged = false;  // nothing to take out: nothing is written
};

// Every live entry in index order, with the data that live entries read; hidden
// entries and bytes that no live entry reads go. Data that entries share stay
// shared. Refused when a live entry's data lie outside the file's data.
VerdataPlan PlanCompact(const VerdataOnDisk& now);

// Without the last entry with this fileId and blockId, and without its data unless
// another entry reads any of them; everything else as it was. `what` names the patch
// in the refusal when there is none ("tile 5 has no art patch").
VerdataPlan PlanRevert(const VerdataOnDisk& now, std::uint32_t fileId, std::uint32_t blockId, const std::string& what);

// A planner's new version written through a replace.
class RearrangedVerdata final : public VerdataContent {
public:
    using Planner = std::function<VerdataPlan(const VerdataOnDisk&)>;
    // `progress(bytesDone, bytesTotal)` hears of the data copied.
    RearrangedVerdata(Planner planner, std::string completed,
                      std::function<void(std::int64_t, std::int64_t)> progress = {});

    const char* Open(FileOps& ops) override;  // the old file is read through `ops`
    const char* Check(const VerdataOnDisk& now, bool& unchanged) override;
    const char* Write(const VerdataOnDisk& now, VerdataOutput& out) override;
    const char* Completed() const override { return completed_.c_str(); }

    // The plan the replace wrote (or would have written).
    const VerdataLayout& Layout() const { return plan_.layout; }

private:
    Planner planner_;
    std::string completed_;
    std::function<void(std::int64_t, std::int64_t)> progress_;
    VerdataPlan plan_;
    FileOps* ops_ = nullptr;
};

}  // namespace tess
