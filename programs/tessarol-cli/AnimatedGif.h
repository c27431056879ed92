#pragma once
// An animation as an animated GIF in memory: every frame on one screen, shown in
// turn for the same time, looping for ever.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tess::cli {

// The frames (at least one) are drawn at the screen's top-left corner; the screen is
// as wide and as high as the largest frame. The blank white (0x7FFF at 15 bits) is
// transparent, and each frame's area is cleared before the next is drawn.
//
// One colour table serves all frames: index 0 is the transparent white, then the
// frames' other colours. When there are at most 255 of them the table holds them
// exactly (in the order of their 15-bit values). Beyond that it holds the 255 most
// used (a tie goes to the lower 15-bit value) and every other colour is drawn with
// its nearest entry (squared distance of the 8-bit channels; a tie goes to the lower
// index), so the same frames always give the same bytes.
//
// `delay` is each frame's time in hundredths of a second. Nothing, with `error`
// set, when the encoder failed.
std::optional<std::vector<std::uint8_t>> AnimatedGifBytes(const std::vector<Bitmap>& frames, int delay, std::string& error);

}  // namespace tess::cli
