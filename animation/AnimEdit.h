#pragma once
// The record editor's rules, shared by the window and tessarol-cli: how a typed
// offset, count or delay is committed or refused, and the new and loaded records.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "animation/AnimData.h"

namespace tess {

struct ProgramState;
struct AnimationState;

inline constexpr int kMaxFrameOffset = 127;
inline constexpr int kMaxFrameCount = 64;
inline constexpr int kMaxFrameDelay = 20;

enum class CommitResult { Stored, Unchanged, Rejected };
// Offset edit for frame `frame` (0..63): not an integer, > 127, < -127, or selectedTile + v < 0: Rejected.
CommitResult CommitOffset(AnimRecord& record, std::size_t frame, std::string_view text, std::int32_t selectedTile);
// Count: not an integer, > 64 or negative: Rejected.
CommitResult CommitCount(AnimRecord& record, std::string_view text);
// Delay: not an integer, > 20 or negative: Rejected.
CommitResult CommitDelay(AnimRecord& record, std::string_view text);
// nAnim: all 64 offsets 0, count 1, delay 1; reserved bytes keep what they held.
void NewAnimRecord(AnimRecord& record);
// lAnim: record `slot` of the effective block of selectedTile's block.
AnimRecord LoadAnimRecord(ProgramState& state, const AnimationState& anim, std::int32_t selectedTile);
// The frames the strip and preview show: min(frameCount, 64).
int FramesShown(const AnimRecord& record);

}  // namespace tess
