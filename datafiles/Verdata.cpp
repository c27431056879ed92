#include "datafiles/Verdata.h"

#include <algorithm>
#include <array>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ArtRuns.h"
#include "platform/LittleEndian.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// Entries are read in batches; the count in the file decides nothing about memory.
constexpr std::size_t kEntriesPerRead = 256;

}  // namespace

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

std::optional<VerdataIndex> ReadVerdataEntries(std::FILE* f) {
    const std::optional<std::int64_t> size = StreamSize(f);
    if (!SeekFile(f, 0)) return std::nullopt;
    const auto count = ReadI32LE(f);
    if (!count) return std::nullopt;

    VerdataIndex index;
    index.count = std::max(*count, 0);
    // Room for the entries the file can hold, never for more than a count promises.
    if (size) index.entries.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>((*size - 4) / kVerdataEntrySize, 0, index.count)));
    std::array<std::uint8_t, kEntriesPerRead * kVerdataEntrySize> buffer;
    std::size_t remaining = static_cast<std::size_t>(index.count);
    while (remaining > 0) {
        const std::size_t want = std::min(remaining, kEntriesPerRead);
        const std::size_t got = std::fread(buffer.data(), kVerdataEntrySize, want, f);
        for (std::size_t i = 0; i < got; ++i) {
            const std::uint8_t* entry = buffer.data() + i * kVerdataEntrySize;
            index.entries.push_back(VerdataEntry::FromBytes(std::span<const std::uint8_t, kVerdataEntrySize>(entry, kVerdataEntrySize)));
        }
        if (got < want) {
            index.complete = false;
            break;
        }
        remaining -= got;
    }
    return index;
}

bool ReadVerdataIndex(ProgramState& state, const std::function<void(std::int32_t)>& mark) {
    DataFileSet& files = state.Files;
    if (!files.Verdata.Open(files.VerdataPath.c_str(), "rb")) {
        state.messages->Error(kVerdataNotFound);
        return false;
    }
    const auto index = ReadVerdataEntries(files.Verdata.get());
    if (!index || !mark) return true;
    for (const VerdataEntry& e : index->entries) {
        if (e.fileId != kFileIdTiles && e.fileId != kFileIdArt) continue;
        const std::int64_t row = static_cast<std::int64_t>(e.blockId) - kStaticBlockBase;
        if (row >= 0 && row <= kLastTileRow) mark(static_cast<std::int32_t>(row));
    }
    return true;
}

PatchedRecordRead DrawPatchedRecord(std::FILE* f, Bitmap& target) {
    PatchedRecordRead read;
    read.size = ReadArtRecordSize(f);
    // No lower bound: a side of 0 or less draws nothing and still counts as read.
    read.sizeAccepted = read.size.read && read.size.width <= kMaxRecordSize && read.size.height <= kMaxRecordSize;
    if (read.sizeAccepted) read.status = DrawArtLines(f, read.size, target, RunRules::CappedRuns, VerdataColour);
    return read;
}

PictureOutcome ShowVerdataPicture(ProgramState& state, std::int32_t tile) {
    const auto index = ReadVerdataEntries(state.Files.Verdata.get());
    return ShowVerdataEntryPicture(state, index ? LastArtEntry(index->entries, tile) : nullptr);
}

const VerdataEntry* LastArtEntry(std::span<const VerdataEntry> entries, std::int32_t tile) {
    // The last matching entry wins. A tile marked only through a fileId 3 entry
    // has no picture here.
    const std::uint32_t block = static_cast<std::uint32_t>(tile) + kStaticBlockBase;
    const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const VerdataEntry& e) {
        return e.fileId == kFileIdArt && e.blockId == block;
    });
    return found == entries.rend() ? nullptr : &*found;
}

PictureOutcome ShowVerdataEntryPicture(ProgramState& state, const VerdataEntry* found) {
    const bool toFrame = DrawsToFrame(state);
    if (!toFrame) ResetPicture(state);
    // No entry: the blank picture, or FrameBitmap as it was.
    if (found == nullptr) return {};
    std::FILE* f = state.Files.Verdata.get();

    // The record's header is passed over untested.
    if (!SeekFile(f, static_cast<std::int64_t>(found->offset) + 4)) return ReportIllegalFileSize(state);
    Bitmap canvas = toFrame ? NewFrameCanvas() : Bitmap();
    Bitmap& target = toFrame ? canvas : state.Picture;
    const PatchedRecordRead read = DrawPatchedRecord(f, target);
    // Nothing drawn: the picture stays blank, FrameBitmap keeps the previous frame.
    if (!read.sizeAccepted) return ReportIllegalFileSize(state);
    if (read.status != RunStatus::Done) {
        // What has been drawn stays, without the final cut.
        if (toFrame) state.FrameBitmap = std::move(canvas);
        return ReportIllegalFileSize(state);
    }
    if (toFrame) FinishFrame(state, std::move(canvas));
    else FinishPicture(state.Picture, read.size);
    return {PictureOutcome::Kind::Shown, {}};
}

}  // namespace tess
