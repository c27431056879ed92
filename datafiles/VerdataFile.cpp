/*
 * Reads VERDATA.MUL's index, a signed count followed by entries of five words each, and checks it.
 * Entries are converted to and from bytes and looked up by fileId and blockId; a later entry takes
 * precedence over an earlier one, and an entry is live when no later entry shares its key.
 * CheckVerdata starts from IndexProblems for the count and where each entry's data lie. It then
 * decodes each well-placed art entry, checks animation lengths and sweeps the entries by offset
 * for overlaps, returning the problems ordered by entry.
 */
#include "datafiles/VerdataFile.h"

#include <algorithm>
#include <utility>

#include "datafiles/ArtRuns.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/Verdata.h"
#include "platform/Bitmap.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

// Computed in 64 bits, so offset plus length cannot wrap; an animation entry ends at least
// kVerdataAnimBlockSize after its offset.
std::int64_t End(const VerdataEntry& e) { return std::int64_t{e.offset} + ReadLength(e); }

// fileId fills the high 32 bits and blockId the low ones, so two entries share a key only when
// both values match.
std::uint64_t KeyOf(const VerdataEntry& e) { return std::uint64_t{e.fileId} << 32 | e.blockId; }

// Fills kind, index and entry; count, reason and the other entry are left for the caller to set.
VerdataProblem Problem(VerdataProblemKind kind, std::size_t index, const VerdataEntry& e) {
    VerdataProblem p;
    p.kind = kind;
    p.index = index;
    p.entry = e;
    return p;
}

// Why a record read at f's position stopped; empty when it was read whole within its entry.
std::string DecodeFailure(std::FILE* f, const VerdataEntry& e, Bitmap& scratch) {
    const PatchedRecordRead read = DrawPatchedRecord(f, scratch);
    if (!read.size.read) return "the file ends before the record's width and height";
    if (!read.sizeAccepted) {
        return "width " + std::to_string(read.size.width) + " or height " + std::to_string(read.size.height) +
               " above " + std::to_string(kMaxRecordSize);
    }
    switch (read.status) {
        case RunStatus::Done: break;
        case RunStatus::Truncated: return "the file ends inside the record";
        case RunStatus::RunTooLong: return "a skip or count above " + std::to_string(kMaxVerdataRun);
        case RunStatus::LineTooLong: return "a line runs on past " + std::to_string(kMaxLineWords) + " words";
        case RunStatus::RunPastWidth: return "a line runs past the record's width";
    }
    // The last line read is the one furthest on in a record as the encoder writes it.
    const long at = std::ftell(f);
    // ftell reports failure with a negative value. An entry at offset 1000 with length 200 ends at
    // 1200, so a record whose reading stops at 1210 has overrun its entry.
    if (at < 0 || at > End(e)) return "the record runs on past the entry's length";
    return {};
}

}  // namespace

// Reads the five little-endian words in the order ToBytes writes them: fileId, blockId, offset,
// length, extra.
VerdataEntry VerdataEntry::FromBytes(std::span<const std::uint8_t, kVerdataEntrySize> bytes) {
    const std::uint8_t* b = bytes.data();
    return {LoadU32LE(b), LoadU32LE(b + 4), LoadU32LE(b + 8), LoadU32LE(b + 12), LoadU32LE(b + 16)};
}

std::array<std::uint8_t, kVerdataEntrySize> VerdataEntry::ToBytes() const {
    std::array<std::uint8_t, kVerdataEntrySize> out{};
    std::uint8_t* b = out.data();
    StoreU32LE(b, fileId);
    StoreU32LE(b + 4, blockId);
    StoreU32LE(b + 8, offset);
    StoreU32LE(b + 12, length);
    StoreU32LE(b + 16, extra);
    return out;
}

// An animation entry is read as at least kVerdataAnimBlockSize bytes, even when it declares a
// shorter length.
std::int64_t ReadLength(const VerdataEntry& e) {
    return e.fileId == kFileIdAnim ? std::max(std::int64_t{e.length}, kVerdataAnimBlockSize) : std::int64_t{e.length};
}

// Only art and tile entries have a row. Subtracting in 64 bits makes a blockId below
// kStaticBlockBase negative instead of letting it wrap, and rows past 16384 are dropped.
std::optional<std::int32_t> RowOfEntry(const VerdataEntry& e) {
    if (e.fileId != kFileIdArt && e.fileId != kFileIdTiles) return std::nullopt;
    const std::int64_t row = std::int64_t{e.blockId} - kStaticBlockBase;
    if (row < 0 || row > kLastTileRow) return std::nullopt;
    return static_cast<std::int32_t>(row);
}

// A negative count is taken as no entries, so data may start right after the count.
std::int64_t VerdataIndex::DataStart() const {
    return kVerdataCountSize + std::int64_t{kVerdataEntrySize} * std::max(count, 0);
}

std::optional<std::size_t> VerdataIndex::Last(std::uint32_t fileId, std::uint32_t blockId) const {
    return LastEntryOf(entries, fileId, blockId);
}

const VerdataEntry* VerdataIndex::LastArt(std::int32_t tile) const {
    // A tile marked only through a fileId 3 entry has no picture here.
    const auto at = Last(kFileIdArt, static_cast<std::uint32_t>(tile) + kStaticBlockBase);
    return at ? &entries[*at] : nullptr;
}

// Walks from the end, so of several entries with the same key, the latest is the one found.
std::optional<std::size_t> LastEntryOf(std::span<const VerdataEntry> entries, std::uint32_t fileId,
                                       std::uint32_t blockId) {
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (entries[i].fileId == fileId && entries[i].blockId == blockId) return i;
    }
    return std::nullopt;
}

// The size comes from seeking to the end, so the position goes back to 0 before the count is read.
// The number of entries read is the count clamped to what the rest of the file can hold: a count
// of 10 with room for 7 reads 7, and a count of -3 reads none; both leave complete false.
// Status::Read is set only after every step has succeeded.
VerdataRead ReadVerdataIndexOf(std::FILE* f, FileOps& ops) {
    VerdataRead read;
    if (f == nullptr || !ops.Seek(f, 0, SEEK_END)) return read;
    const std::optional<std::int64_t> size = TellFile(f);
    if (!size || !ops.Seek(f, 0, SEEK_SET)) return read;
    if (*size < kVerdataCountSize) {
        read.status = VerdataRead::Status::NoCount;
        return read;
    }
    std::array<std::uint8_t, kVerdataCountSize> countBytes{};
    if (!ops.Read(f, countBytes.data(), countBytes.size())) return read;
    VerdataIndex& index = read.index;
    index.size = *size;
    index.count = LoadI32LE(countBytes.data());
    // The entries the count names and the file's length holds, read in one go.
    const std::int64_t room = (*size - kVerdataCountSize) / kVerdataEntrySize;
    const std::int64_t held = std::clamp<std::int64_t>(index.count, 0, room);
    index.complete = index.count >= 0 && held == index.count;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(held) * kVerdataEntrySize);
    if (!bytes.empty() && !ops.Read(f, bytes.data(), bytes.size())) return read;
    index.entries.reserve(static_cast<std::size_t>(held));
    for (std::size_t i = 0; i < bytes.size(); i += kVerdataEntrySize)
        index.entries.push_back(
            VerdataEntry::FromBytes(std::span<const std::uint8_t, kVerdataEntrySize>(bytes.data() + i, kVerdataEntrySize)));
    read.status = VerdataRead::Status::Read;
    return read;
}

// Any status but Read, NoCount included, gives nothing.
std::optional<VerdataIndex> ReadVerdataEntries(std::FILE* f) {
    VerdataRead read = ReadVerdataIndexOf(f, SystemFileOps());
    if (read.status != VerdataRead::Status::Read) return std::nullopt;
    return std::move(read.index);
}

// True for each entry that is the last one with its fileId and blockId: walking backward, an entry
// is live when its key has not been met yet.
std::vector<bool> LiveEntries(std::span<const VerdataEntry> entries) {
    std::vector<bool> live(entries.size(), false);
    // The keys seen so far, from the last entry back, in an open-addressed table at
    // most half full: an index of 100,000 entries is walked in about a millisecond.
    std::size_t slots = 16;
    while (slots < 2 * entries.size()) slots *= 2;
    // The slot count is a power of two, at least 16 and at least twice the number of entries, so
    // 100 entries give 256. With at most half the slots used, the probe below always reaches a
    // free slot or its own key.
    std::vector<std::uint64_t> seen(slots);
    std::vector<bool> used(slots, false);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const std::uint64_t key = KeyOf(entries[i]);
        // The product's bits from 32 up, masked to the table size, pick the slot; collisions move
        // on to the next slot.
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
        while (used[slot] && seen[slot] != key) slot = (slot + 1) & (slots - 1);
        live[i] = !used[slot];
        used[slot] = true;
        seen[slot] = key;
    }
    return live;
}

// Any value outside the enum gives an empty name.
const char* ProblemName(VerdataProblemKind kind) {
    switch (kind) {
        case VerdataProblemKind::NegativeCount: return "negativeCount";
        case VerdataProblemKind::CountBeyondFile: return "countBeyondFile";
        case VerdataProblemKind::DataOutsideFile: return "dataOutsideFile";
        case VerdataProblemKind::DataInIndex: return "dataInIndex";
        case VerdataProblemKind::OverlappingData: return "overlappingData";
        case VerdataProblemKind::ArtDoesNotDecode: return "artDoesNotDecode";
        case VerdataProblemKind::AnimationLength: return "animationLength";
    }
    return "";
}

// The two count problems exclude each other: NegativeCount sits at index 0, and CountBeyondFile at
// entries.size(), just past the last entry read. Each entry gets at most one placement problem,
// and data inside the index take precedence over data past the file's end.
std::vector<VerdataProblem> IndexProblems(const VerdataIndex& index) {
    std::vector<VerdataProblem> problems;
    if (index.count < 0) {
        VerdataProblem p = Problem(VerdataProblemKind::NegativeCount, 0, {});
        p.count = index.count;
        problems.push_back(p);
    } else if (!index.complete) {
        VerdataProblem p = Problem(VerdataProblemKind::CountBeyondFile, index.entries.size(), {});
        p.count = index.count;
        problems.push_back(p);
    }
    const std::int64_t dataStart = index.DataStart();
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        const VerdataEntry& e = index.entries[i];
        if (e.offset < dataStart)
            problems.push_back(Problem(VerdataProblemKind::DataInIndex, i, e));
        else if (End(e) > index.size)
            problems.push_back(Problem(VerdataProblemKind::DataOutsideFile, i, e));
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const VerdataProblem& a, const VerdataProblem& b) { return a.index < b.index; });
    return problems;
}

// Returns nothing when the index cannot be read.
std::optional<VerdataCheck> CheckVerdata(std::FILE* f, const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::optional<VerdataIndex> read = ReadVerdataEntries(f);
    if (!read) return std::nullopt;
    const VerdataIndex& index = *read;
    const std::vector<VerdataEntry>& entries = index.entries;

    VerdataCheck check;
    check.fileSize = index.size;
    check.entries = entries.size();
    check.dataStart = index.DataStart();
    std::vector<VerdataProblem>& problems = check.problems;
    problems = IndexProblems(index);
    // Marks the entries that have a placement problem; neither count problem can mark one.
    std::vector<bool> misplaced(entries.size(), false);
    for (const VerdataProblem& p : problems)
        if (p.index < entries.size() && p.kind != VerdataProblemKind::CountBeyondFile) misplaced[p.index] = true;

    // Entries whose data lie wholly in the data part, by offset, for the overlap sweep.
    std::vector<std::size_t> inFile;
    inFile.reserve(entries.size());
    Bitmap scratch = Bitmap::Blank();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VerdataEntry& e = entries[i];
        // Misplaced entries are neither decoded nor swept for overlap, entries of no length take
        // no part in the sweep, and an art entry whose seek fails is not decoded.
        if (!misplaced[i]) {
            if (ReadLength(e) > 0) inFile.push_back(i);
            if (e.fileId == kFileIdArt && SeekFile(f, std::int64_t{e.offset} + 4)) {
                VerdataProblem p = Problem(VerdataProblemKind::ArtDoesNotDecode, i, e);
                p.reason = DecodeFailure(f, e, scratch);
                if (!p.reason.empty()) problems.push_back(p);
            }
        }
        // The animation length is checked on every entry, misplaced or not.
        if (e.fileId == kFileIdAnim && e.length != kVerdataAnimBlockSize)
            problems.push_back(Problem(VerdataProblemKind::AnimationLength, i, e));
        if (progress) progress(i + 1, entries.size());
    }

    // Each entry whose data start before the furthest end of those before it in the file
    // overlaps the entry of that end.
    std::sort(inFile.begin(), inFile.end(), [&](std::size_t a, std::size_t b) {
        // Ties on offset are broken by entry index, so the order of the sweep is fixed.
        return std::pair(entries[a].offset, a) < std::pair(entries[b].offset, b);
    });
    std::optional<std::size_t> reach;
    for (const std::size_t i : inFile) {
        // reach is the entry with the furthest end so far. With A at 100-300, B at 150-200 and C
        // at 250-400, B and C both overlap A, and only C moves reach on.
        if (reach && entries[i].offset < End(entries[*reach])) {
            VerdataProblem p = Problem(VerdataProblemKind::OverlappingData, i, entries[i]);
            p.other = *reach;
            p.otherEntry = entries[*reach];
            problems.push_back(p);
        }
        if (!reach || End(entries[i]) > End(entries[*reach])) reach = i;
    }
    // The decode, length and overlap problems were appended after the index problems, so all of
    // them are sorted by entry again.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const VerdataProblem& a, const VerdataProblem& b) { return a.index < b.index; });
    return check;
}

}  // namespace tess
