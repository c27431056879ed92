#pragma once
// The frame strip's decoding and painting, shared by the window and tessarol-cli.

#include <cstdint>
#include <functional>
#include <vector>

#include "animation/AnimData.h"
#include "platform/Bitmap.h"

namespace tess {

struct ProgramState;

inline constexpr int kStripWidth = 600, kStripHeight = 150;
inline constexpr int kFrameImageWidth = 60, kFrameImageHeight = 100;
inline constexpr int kStripCells = 8;

// One 60 x 100 image per shown frame (ImageStore): tile = selectedTile + offset; a tile
// isPatched() says has an art patch comes from VERDATA.MUL whatever the check boxes say,
// others from ART.MUL, decoded in frame mode (DrawToFrameBitmap set, then cleared).
// A frame whose tile lies outside 0..16383, or when nothing has been decoded yet, is a
// blank 60 x 100 image; a FrameBitmap left larger than 60 x 100 gives its top-left part.
std::vector<Bitmap> DrawFrameImages(ProgramState& state, const AnimRecord& record, std::int32_t selectedTile,
                                    const std::function<bool(std::int32_t)>& isPatched);

// The same frames at their pictures' own sizes, decoded as the selection shows a
// picture (not in frame mode); a frame without a picture (none, or one that failed
// its bounds or its decoding) is a blank 60 x 100 image.
std::vector<Bitmap> DrawFramePictures(ProgramState& state, const AnimRecord& record, std::int32_t selectedTile,
                                      const std::function<bool(std::int32_t)>& isPatched);

// The 600 x 150 white strip picture, image i at (5 + 70*(i - stripOffset), 3) for the
// (up to eight) images from stripOffset on (stripOffset is 0 when there are eight or fewer).
Bitmap ComposeStrip(const std::vector<Bitmap>& images, int stripOffset);

// goright's step: one frame further when frames remain beyond the eighth cell; the offset kept otherwise.
int StripOffsetRight(const AnimRecord& record, int stripOffset);
// goleft's step: one frame back while the strip is scrolled.
int StripOffsetLeft(const AnimRecord& record, int stripOffset);

}  // namespace tess
