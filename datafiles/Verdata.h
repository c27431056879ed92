#pragma once
// VERDATA.MUL: a signed 32-bit entry count, that many 20-byte entries
// (fileId, blockId, offset, length, extra), then the patch data.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "datafiles/ArtDecoder.h"

namespace tess {

struct ProgramState;

inline constexpr int kVerdataEntrySize = 20;
inline constexpr std::int64_t kVerdataCountSize = 4;  // the entry count before the index
inline constexpr const char* kVerdataNotFound = "VERDATA.MUL not found";
inline constexpr std::uint32_t kStaticBlockBase = 0x4000;  // block id of static tile 0
inline constexpr std::uint32_t kFileIdTiles = 3;
inline constexpr std::uint32_t kFileIdArt = 4;
inline constexpr std::uint32_t kFileIdAnim = 31;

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

// Reads the count and the entries from the start of f. Stops at the end of the file
// whatever the count says (a negative count reads as 0). `complete` tells whether
// all `count` entries were there.
struct VerdataIndex {
    std::int32_t count = 0;
    std::vector<VerdataEntry> entries;
    bool complete = true;
};
std::optional<VerdataIndex> ReadVerdataEntries(std::FILE* f);  // nullopt: not even a count

// (Re)opens VERDATA.MUL from VerdataPath and calls mark(row) for every entry with
// fileId 3 or 4 whose row lies in 0..16384. "VERDATA.MUL not found" when it cannot be opened.
bool ReadVerdataIndex(ProgramState& state, const std::function<void(std::int32_t)>& mark);

// Shows the patched picture (the last fileId 4 entry) of `tile` on the current target.
PictureOutcome ShowVerdataPicture(ProgramState& state, std::int32_t tile);

// The last art entry (fileId 4) of `tile` among `entries`; nullptr when it has none.
const VerdataEntry* LastArtEntry(std::span<const VerdataEntry> entries, std::int32_t tile);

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
