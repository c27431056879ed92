/*
 * Writes the edited animation record into VERDATA.MUL. It first builds the full 548-byte block the
 * record belongs in, then hands that block to the shared VERDATA.MUL writer. StagedAnimBlock reads
 * the tile's block from animdata.mul, or starts from zeros when the file is too short, and
 * overwrites the tile's slot with the record. PatchAnim clears the reserved bytes, stages the
 * block and maps the writer's way and result onto its own outcome. Once past its first check, it
 * refreshes the animation section so the table and the list match the files on disk.
 */
#include "animation/AnimPatch.h"

#include <algorithm>

#include "animation/AnimSection.h"
#include "datafiles/Notices.h"
#include "datafiles/ProgramState.h"
#include "datafiles/VerdataWriter.h"
#include "datafiles/Verdata.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/Messages.h"

namespace tess {

std::optional<std::array<std::uint8_t, kAnimBlockSize>> StagedAnimBlock(std::FILE* animData, std::int32_t tile,
                                                                        const AnimRecord& record, FileOps& ops) {
    std::array<std::uint8_t, kAnimBlockSize> block{};
    // Seeking to the end measures the size of animdata.mul; a missing handle or a failed seek
    // gives nothing.
    if (animData == nullptr || !ops.Seek(animData, 0, SEEK_END)) return std::nullopt;
    const std::optional<std::int64_t> size = TellFile(animData);
    if (!size) return std::nullopt;
    // The block starts at 548 * block: tile 20 lies in block 2, so its block starts at 1096.
    const std::int64_t start = static_cast<std::int64_t>(kAnimBlockSize) * AnimBlockOf(tile);
    // A block beyond the end of animdata.mul animates nothing: it stays all zeros.
    if (start + static_cast<std::int64_t>(kAnimBlockSize) <= *size &&
        (!ops.Seek(animData, start, SEEK_SET) || !ops.Read(animData, block.data(), block.size())))
        return std::nullopt;
    const auto bytes = record.ToBytes();
    // Only the tile's 68-byte slot changes; the header and the other seven records keep what
    // animdata.mul holds.
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(AnimSlotStart(AnimSlotOf(tile))));
    return block;
}

AnimPatchOutcome PatchAnim(ProgramState& state, AnimationState& anim, FileOps& ops,
                           const std::function<void(std::int32_t)>& mark) {
    AnimPatchOutcome outcome;
    const std::int32_t tile = state.SelectedTile;
    // A frame count of 0 or no selection returns the default outcome (None, Failed) with no
    // message and no refresh.
    if (!anim.editRecord.HasAnimation() || tile < 0) return outcome;
    // The reserved bytes are zeroed in the editor's own record, so they also stay 0 after the
    // patch.
    anim.editRecord.reserved64 = 0;
    anim.editRecord.reserved67 = 0;

    const auto staged = StagedAnimBlock(state.Files.AnimData.get(), tile, anim.editRecord, ops);
    if (!staged) {
        // A block that cannot be staged is reported, and nothing is written.
        ShowNotes({{Said::CannotReadAnimData, {}}}, *state.messages);
    } else {
        const VerdataOutcome written = WriteVerdata(
            state,
            [&](VerdataWriter& w) {
                // The writer receives the block number, the slot and the staged block, and decides
                // between an in-place write and a new entry.
                return w.PatchAnimation(static_cast<std::uint32_t>(AnimBlockOf(tile)), AnimSlotOf(tile), *staged);
            },
            ops, mark);
        switch (written.way) {
            case VerdataWay::InPlace: outcome.way = AnimPatchWay::InPlace; break;
            case VerdataWay::Appended: outcome.way = AnimPatchWay::Rebuild; break;
            case VerdataWay::None:
            // None and Rewritten leave outcome.way at None.
            case VerdataWay::Rewritten: break;
        }
        switch (written.result) {
            case VerdataResult::Written: outcome.result = AnimPatchResult::Patched; break;
            case VerdataResult::LeftInTmp: outcome.result = AnimPatchResult::LeftInTmp; break;
            case VerdataResult::Unchanged:
            // Unchanged and Failed leave outcome.result at Failed.
            case VerdataResult::Failed: break;
        }
    }
    // Whatever happened, and whoever wrote VERDATA.MUL meanwhile: the table and the
    // list follow the files as they are now.
    RefreshAnimationSection(state, anim);
    return outcome;
}

}  // namespace tess
