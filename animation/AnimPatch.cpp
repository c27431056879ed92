#include "animation/AnimPatch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimSection.h"
#include "datafiles/ProgramState.h"
#include "patching/VerdataRebuild.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/Messages.h"

namespace tess {

namespace {

constexpr const char* kInUse = "VERDATA.MUL is in use by another application; the animation was not patched";
constexpr const char* kWriteFailed = "writing VERDATA.MUL failed; the animation may not have been saved";
constexpr const char* kReadOnly = "VERDATA.MUL is read-only; the animation was not patched";
constexpr const char* kCannotOpenForWriting = "cannot open VERDATA.MUL for writing; the animation was not patched";
constexpr const char* kCannotReadAnimData = "cannot read animdata.mul; VERDATA.MUL is unchanged";
constexpr const char* kCannotWriteStaging = "cannot write mirtoc.dat; VERDATA.MUL is unchanged";
constexpr const char* kCannotReadStaging = "cannot read mirtoc.dat; VERDATA.MUL is unchanged";
constexpr const char* kCopyOutside =
    "VERDATA.MUL is damaged: the animation entry of this block points outside the file; VERDATA.MUL is unchanged";

std::optional<std::int64_t> SizeThrough(std::FILE* f, FileOps& ops) {
    if (!ops.Seek(f, 0, SEEK_END)) return std::nullopt;
    return TellFile(f);
}

// The last animation entry of `block` in an index read from the disk.
std::optional<VerdataEntry> LastOfBlock(const VerdataOnDisk& index, std::int32_t block) {
    const auto found = std::find_if(index.entries.rbegin(), index.entries.rend(), [block](const VerdataEntry& e) {
        return e.fileId == kFileIdAnim && e.blockId == static_cast<std::uint32_t>(block);
    });
    if (found == index.entries.rend()) return std::nullopt;
    return *found;
}

std::uint32_t BlockIdOf(const ProgramState& state) { return static_cast<std::uint32_t>(AnimBlockOf(state.SelectedTile)); }

std::int64_t SlotStart(const ProgramState& state) {
    return static_cast<std::int64_t>(kAnimBlockHeaderSize + kAnimRecordSize * AnimSlotOf(state.SelectedTile));
}

// The read handle back on VERDATA.MUL after the in-place way, whatever it did.
void ReopenReadHandle(ProgramState& state) {
    if (!state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb")) state.messages->Error(kVerdataNotFound);
}

// Writes `slot` at `at` of the open VERDATA.MUL as one write, then flushes and syncs it.
// The stream is closed in every case; the message for a failure, nothing on success.
const char* WriteSlot(std::FILE* verdata, std::int64_t at, const std::array<std::uint8_t, kAnimRecordSize>& slot,
                      FileOps& ops) {
    const bool written = ops.Seek(verdata, at, SEEK_SET) && ops.Write(verdata, slot.data(), slot.size()) &&
                         ops.Flush(verdata) && ops.Sync(verdata);
    const bool closed = ops.Close(verdata);
    return written && closed ? nullptr : kWriteFailed;
}

// Slot s of the copy lies in the file's data, and the copy is a whole block.
bool CopyInsideFile(const VerdataEntry& entry, std::int64_t dataStart, std::int64_t size) {
    return entry.offset >= dataStart && entry.length >= kAnimBlockSize &&
           std::int64_t{entry.offset} + static_cast<std::int64_t>(kAnimBlockSize) <= size;
}

}  // namespace

bool WriteAnimStaging(ProgramState& state, const AnimRecord& record, std::FILE* staging, FileOps& ops) {
    std::array<std::uint8_t, kAnimBlockSize> block{};
    std::FILE* animData = state.Files.AnimData.get();
    const std::int64_t start = static_cast<std::int64_t>(kAnimBlockSize) * AnimBlockOf(state.SelectedTile);
    const std::optional<std::int64_t> size = animData == nullptr ? std::nullopt : SizeThrough(animData, ops);
    bool read = size.has_value();
    // A block beyond the end of animdata.mul animates nothing: it stays all zeros.
    if (read && start + static_cast<std::int64_t>(kAnimBlockSize) <= *size)
        read = ops.Seek(animData, start, SEEK_SET) && ops.Read(animData, block.data(), block.size());
    if (!read) {
        ops.Close(staging);
        state.messages->Error(kCannotReadAnimData);
        return false;
    }
    const auto bytes = record.ToBytes();
    std::copy(bytes.begin(), bytes.end(), block.begin() + SlotStart(state));
    const bool written = ops.Write(staging, block.data(), block.size());
    if (!ops.Close(staging) || !written) {
        state.messages->Error(kCannotWriteStaging);
        return false;
    }
    return true;
}

AnimPatchResult PatchAnimInPlace(ProgramState& state, const VerdataEntry& entry, std::FILE* staging, FileOps& ops) {
    std::array<std::uint8_t, kAnimBlockSize> staged{};
    if (!ops.Seek(staging, 0, SEEK_SET) || !ops.Read(staging, staged.data(), staged.size())) {
        state.messages->Error(kCannotReadStaging);
        return AnimPatchResult::Failed;
    }
    std::array<std::uint8_t, kAnimRecordSize> slot{};
    std::copy_n(staged.begin() + SlotStart(state), slot.size(), slot.begin());

    // Our own handle goes first, so that only other programs count as holding the file.
    state.Files.Verdata.Close();
    const auto refuse = [&state](const char* text) {
        state.messages->Error(text);
        ReopenReadHandle(state);
        return AnimPatchResult::Failed;
    };
    const std::string target = ResolveLinks(state.Files.VerdataPath);
    if (!IsWritableFile(target)) return refuse(kReadOnly);
    if (ops.IsInUseByAnotherProcess(target)) return refuse(kInUse);
    std::FILE* verdata = ops.Open(state.Files.VerdataPath, "r+b");
    if (verdata == nullptr) return refuse(kCannotOpenForWriting);

    // The bounds come from the very file that is written.
    const char* unreadable = nullptr;
    const std::optional<VerdataOnDisk> index = ReadVerdataOnDisk(verdata, ops, unreadable);
    if (!index) {
        ops.Close(verdata);
        return refuse(unreadable);
    }
    if (!CopyInsideFile(entry, index->dataStart, index->size)) {
        ops.Close(verdata);
        return refuse(kCopyOutside);
    }
    if (const char* error = WriteSlot(verdata, std::int64_t{entry.offset} + SlotStart(state), slot, ops)) {
        return refuse(error);
    }
    state.messages->MessageBox(kPatchCompleted, kSuccessCaption);
    // The index is as it was: no entry and no offset has changed.
    ReopenReadHandle(state);
    return AnimPatchResult::Patched;
}

AnimPatchResult AppendAnimPatch(ProgramState& state, FileOps& ops, const std::function<void(std::int32_t)>& mark) {
    switch (RebuildVerdata(state, RebuildRequest{kFileIdAnim, BlockIdOf(state)}, ops, mark)) {
        case RebuildOutcome::Replaced: return AnimPatchResult::Patched;
        case RebuildOutcome::LeftInTmp: return AnimPatchResult::LeftInTmp;
        case RebuildOutcome::Failed: break;
    }
    return AnimPatchResult::Failed;
}

AnimPatchOutcome PatchAnim(ProgramState& state, AnimationState& anim, FileOps& ops,
                           const std::function<void(std::int32_t)>& mark) {
    AnimPatchOutcome outcome;
    if (!anim.editRecord.HasAnimation() || state.SelectedTile < 0) return outcome;
    anim.editRecord.reserved64 = 0;
    anim.editRecord.reserved67 = 0;

    const WriterLock lock = ops.LockWriters({state.Files.VerdataPath});
    if (!lock.MayWrite()) {
        state.messages->Error(WriterLockBusyMessage("VERDATA.MUL"));
        return outcome;
    }
    // The art patch commands' source and pending state are theirs: restored on every way out.
    const std::string artSource = state.PatchSourcePath;
    const bool artPending = state.PatchPending;
    const std::string stagingPath = BesideVerdata(state, kStagingFileName);
    FileHandle staged;  // the staging file, read back
    bool stagingCreated = false;

    const auto run = [&]() -> AnimPatchOutcome {
        // Another process may have replaced or patched VERDATA.MUL since it was loaded:
        // the way and the offset come from the file as it is now.
        if (!state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb")) {
            state.messages->Error(kVerdataNotFound);
            return {};
        }
        const char* unreadable = nullptr;
        const std::optional<VerdataOnDisk> index = ReadVerdataOnDisk(state.Files.Verdata.get(), ops, unreadable);
        if (!index) {
            state.messages->Error(unreadable);
            return {};
        }
        const std::optional<VerdataEntry> patched = LastOfBlock(*index, AnimBlockOf(state.SelectedTile));
        std::FILE* staging = ops.Open(stagingPath, "wb");
        if (staging == nullptr) {
            state.messages->Error(kCannotCreateFile);
            return {};
        }
        stagingCreated = true;
        state.PatchSourcePath = stagingPath;
        if (!WriteAnimStaging(state, anim.editRecord, staging, ops)) return {};
        staged = FileHandle(ops.Open(stagingPath, "rb"));
        if (!staged) {
            state.messages->Error(kCannotCreateFile);
            return {};
        }
        if (patched) return {AnimPatchWay::InPlace, PatchAnimInPlace(state, *patched, staged.get(), ops)};
        return {AnimPatchWay::Rebuild, AppendAnimPatch(state, ops, mark)};
    };
    outcome = run();

    if (staged) ops.Close(staged.Release());
    if (stagingCreated) ops.Remove(stagingPath);
    state.PatchSourcePath = artSource;
    state.PatchPending = artPending;
    // Whatever happened, and whoever wrote VERDATA.MUL meanwhile: the table and the
    // list follow the files as they are now.
    RefreshAnimationSection(state, anim);
    return outcome;
}

}  // namespace tess
