#include "datafiles/Verdata.h"

#include <algorithm>
#include <array>

#include "datafiles/ArtDecoder.h"
#include "datafiles/Notices.h"
#include "datafiles/ArtRuns.h"
#include "platform/LittleEndian.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "platform/Messages.h"

namespace tess {

bool ReadVerdataIndex(ProgramState& state, const std::function<void(std::int32_t)>& mark) {
    if (MarkVerdataRows(state, mark)) return true;
    ShowNotes({MissingFileNote("VERDATA.MUL", state.Files.VerdataPath)}, *state.messages);
    return false;
}

bool MarkVerdataRows(ProgramState& state, const std::function<void(std::int32_t)>& mark) {
    DataFileSet& files = state.Files;
    if (!files.Verdata.Open(files.VerdataPath.c_str(), "rb")) return false;
    const auto index = ReadVerdataEntries(files.Verdata.get());
    if (!index || !mark) return true;
    for (const VerdataEntry& e : index->entries) {
        if (const auto row = RowOfEntry(e)) mark(*row);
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
    return ShowVerdataEntryPicture(state, index ? index->LastArt(tile) : nullptr);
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

VerdataOutcome WriteVerdata(ProgramState& state, const std::function<VerdataOutcome(VerdataWriter&)>& write,
                            FileOps& ops, const std::function<void(std::int32_t)>& mark) {
    if (!state.Files.Verdata.IsOpen()) {
        state.messages->Error(kVerdataNotFound);
        return {};
    }
    // Our own handle goes first: where a file held open cannot be replaced, only other
    // programs may hold it.
    state.Files.Verdata.Close();
    VerdataWriter writer(state.Files.VerdataPath, ops);
    const VerdataOutcome outcome = write(writer);
    ShowNotes(outcome.notes, *state.messages);
    // A VERDATA.MUL that the writer found gone (and said so) is not looked for twice.
    const bool gone = std::any_of(outcome.notes.begin(), outcome.notes.end(), [](const Note& n) {
        return n.said == Said::NotFound || n.said == Said::NotRegularFile;
    });
    if (!gone) ReadVerdataIndex(state, mark);
    return outcome;
}

}  // namespace tess
