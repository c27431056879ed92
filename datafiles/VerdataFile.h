#pragma once
// VERDATA.MUL: a signed 32-bit entry count, that many 20-byte entries
// (fileId, blockId, offset, length, extra), then the patch data, which the entries
// address by absolute file offsets. Entries come in any order; where several name
// the same file and block, the last one in index order wins.
//
// This is the one place that reads the index, looks entries up and says what is
// wrong with a file: the window's marks and pictures, the animation table, the
// maintenance commands and the writer all read through it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafiles/AnimBlockLayout.h"

namespace tess {

class FileOps;

inline constexpr int kVerdataEntrySize = 20;
inline constexpr std::int64_t kVerdataCountSize = 4;  // the entry count before the index
inline constexpr std::uint32_t kStaticBlockBase = 0x4000;  // block id of static tile 0
inline constexpr std::uint32_t kFileIdTiles = 3;
inline constexpr std::uint32_t kFileIdArt = 4;
inline constexpr std::uint32_t kFileIdAnim = 31;
// The data of an animation entry: one whole block of animdata.mul, read whole by its reader.
inline constexpr auto kVerdataAnimBlockSize = static_cast<std::int64_t>(kAnimBlockSize);
// Entry offsets and lengths are 32-bit: every byte of the file must stay addressable.
inline constexpr std::int64_t kMaxVerdataSize = 0xFFFFFFFF;

struct VerdataEntry {
    std::uint32_t fileId = 0;
    std::uint32_t blockId = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t extra = 0;

    // The 20 bytes of an entry: the five fields in this order, 32-bit little-endian each.
    static VerdataEntry FromBytes(std::span<const std::uint8_t, kVerdataEntrySize> bytes);
    std::array<std::uint8_t, kVerdataEntrySize> ToBytes() const;

    bool operator==(const VerdataEntry&) const = default;
};

// The bytes from an entry's offset that its reader takes: its length, and for an
// animation entry at least the 548 bytes of a block, whatever its length says.
std::int64_t ReadLength(const VerdataEntry& e);

// The tile-list row of an art or tile-data entry (blockId - 0x4000 in 0..16384);
// nothing for other entries.
std::optional<std::int32_t> RowOfEntry(const VerdataEntry& e);

// The index as a file holds it.
struct VerdataIndex {
    std::int32_t count = 0;             // as stored: may be negative, or name more entries than the file holds
    std::vector<VerdataEntry> entries;  // those the file holds, at most `count`
    std::int64_t size = 0;              // the file's length in bytes
    bool complete = true;               // every counted entry is there (a negative count is not)

    // Where the data begin: just after the index the count describes.
    std::int64_t DataStart() const;
    // The last entry with this fileId and blockId, by its position in the index.
    std::optional<std::size_t> Last(std::uint32_t fileId, std::uint32_t blockId) const;
    // The last art entry (fileId 4) of `tile`; nullptr when it has none.
    const VerdataEntry* LastArt(std::int32_t tile) const;
};

// The last entry of `entries` with this fileId and blockId.
std::optional<std::size_t> LastEntryOf(std::span<const VerdataEntry> entries, std::uint32_t fileId,
                                       std::uint32_t blockId);

// Reads the count and the entries of f from its start, through `ops`: the count,
// then in one read as many entries as the count names and the file's length holds
// (so the count decides nothing about memory).
struct VerdataRead {
    enum class Status {
        Read,        // `index` is what the file holds (check `complete` and the count)
        NoCount,     // the file is shorter than an entry count
        Unreadable,  // a seek or read failed
    };
    Status status = Status::Unreadable;
    VerdataIndex index;
};
VerdataRead ReadVerdataIndexOf(std::FILE* f, FileOps& ops);
// The same through the real file operations, for readers: nothing when there is not even a count.
std::optional<VerdataIndex> ReadVerdataEntries(std::FILE* f);

// True for each entry that no later entry with the same fileId and blockId hides.
std::vector<bool> LiveEntries(std::span<const VerdataEntry> entries);

enum class VerdataProblemKind {
    NegativeCount,     // the count is below zero: no index at all can be read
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
    std::int64_t count = 0;    // NegativeCount, CountBeyondFile: what the count says
    std::string reason;        // ArtDoesNotDecode: why, as the decoder stopped
};

// The problems of the index itself, in index order, that make its entries untrustworthy
// to anyone who moves or rewrites them: a negative count, a count past the end of the
// file (the entries there would be data read as entries), entries whose data lie in the
// index or beyond the end of the file. Nothing is read beyond the index.
std::vector<VerdataProblem> IndexProblems(const VerdataIndex& index);

struct VerdataCheck {
    std::int64_t fileSize = 0;
    std::int64_t dataStart = 0;
    std::size_t entries = 0;  // those in the file
    std::vector<VerdataProblem> problems;
};

// Every problem of the file: those of the index, then each art entry's record decoded
// where it lies, animation entries of a wrong length, and data that overlap.
// `progress(done, total)` hears of the entries checked. Nothing when f has not even a count.
std::optional<VerdataCheck> CheckVerdata(std::FILE* f,
                                         const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace tess
