/*
 * Validates and applies the text typed into the record editor's fields, and produces the fresh and
 * loaded records the editor starts from. Each commit parses the text and rejects values outside
 * the field's range. It reports Unchanged when the value equals what the record already holds, so
 * callers can redraw only on Stored. LoadAnimRecord goes through ReadEffectiveBlock, so a
 * VERDATA.MUL patch of the tile's block takes precedence over animdata.mul.
 */
#include "animation/AnimEdit.h"

#include <algorithm>
#include <optional>

#include "animation/AnimSection.h"
#include "platform/ParseInt.h"

namespace tess {

namespace {

// A byte field's commit: a value from 0 to `max`, stored when it differs.
CommitResult CommitByte(std::uint8_t& field, std::string_view text, int max) {
    const std::optional<std::int32_t> v = ParseInteger(text);
    // The range is 0 to max inclusive: with max 20, the values 21 and -1 are refused and 20 is
    // accepted.
    if (!v || *v > max || *v < 0) return CommitResult::Rejected;
    if (*v == field) return CommitResult::Unchanged;
    field = static_cast<std::uint8_t>(*v);
    return CommitResult::Stored;
}

}  // namespace

CommitResult CommitOffset(AnimRecord& record, std::size_t frame, std::string_view text, std::int32_t selectedTile) {
    const std::optional<std::int32_t> v = ParseInteger(text);
    // The range is a symmetric ±127, so -128 is refused although an int8 can hold it. A frame past
    // 63 is refused before the array is indexed.
    if (!v || *v > kMaxFrameOffset || *v < -kMaxFrameOffset || frame >= kAnimFrameOffsetCount) return CommitResult::Rejected;
    // A frame must not point before tile 0: with tile 5 selected, -6 is refused and -5 accepted.
    // The sum is widened to 64 bits so it cannot overflow.
    if (static_cast<std::int64_t>(selectedTile) + *v < 0) return CommitResult::Rejected;
    if (*v == record.frameOffsets[frame]) return CommitResult::Unchanged;
    record.frameOffsets[frame] = static_cast<std::int8_t>(*v);
    return CommitResult::Stored;
}

CommitResult CommitCount(AnimRecord& record, std::string_view text) { return CommitByte(record.frameCount, text, kMaxFrameCount); }

CommitResult CommitDelay(AnimRecord& record, std::string_view text) { return CommitByte(record.frameDelay, text, kMaxFrameDelay); }

void NewAnimRecord(AnimRecord& record) {
    // The reserved bytes are left as they were; PatchAnim zeroes them before writing.
    record.frameOffsets.fill(0);
    record.frameCount = 1;
    record.frameDelay = 1;
}

AnimRecord LoadAnimRecord(ProgramState& state, const AnimationState& anim, std::int32_t selectedTile) {
    // With no selection, the result is an all-zero record, which has no animation.
    if (selectedTile < 0) return {};
    return ReadEffectiveBlock(state, anim, AnimBlockOf(selectedTile)).block.records[AnimSlotOf(selectedTile)];
}

// frameCount is a byte that can hold up to 255 from the file, so any count above 64 is capped to
// the 64 offsets that exist.
int FramesShown(const AnimRecord& record) { return std::min<int>(record.frameCount, kMaxFrameCount); }

}  // namespace tess
