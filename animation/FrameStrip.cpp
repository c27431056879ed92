/*
 * Builds the animation frame strip: for each shown frame of a record it decodes the tile at
 * selectedTile plus that frame's offset, then paints up to eight of the resulting images into a
 * 600 x 150 strip. ShowFrames is the shared loop behind both image builders. DrawFrameImages
 * decodes in frame mode and copies state.FrameBitmap, while DrawFramePictures decodes normally and
 * keeps state.Picture. Each decode sets state.DrawToFrameBitmap just before the call and clears it
 * right after, so nothing decoded later is left in frame mode. The two offset functions scroll the
 * strip one cell at a time and only when there are more than eight frames.
 */
#include "animation/FrameStrip.h"

#include <algorithm>
#include <optional>

#include "animation/AnimEdit.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/TilePicture.h"
#include "datafiles/Verdata.h"

namespace tess {

namespace {

// The placeholder for any frame that has nothing to show: a 60 x 100 image in 15-bit format.
Bitmap BlankFrameImage() { return Bitmap(kFrameImageWidth, kFrameImageHeight, PixelFormat::Bits15); }

// The image list's own copy of what the decoder left: always 60 x 100, the top-left part.
Bitmap FrameImageOf(const Bitmap& frame) {
    // If the decoder has drawn nothing, the placeholder is used instead of resizing an empty
    // bitmap.
    if (frame.IsEmpty()) return BlankFrameImage();
    Bitmap image = frame;
    image.SetSize(kFrameImageWidth, kFrameImageHeight);
    return image;
}

// Draws an image at (left, top); what falls outside the target is dropped.
void DrawImage(Bitmap& target, const Bitmap& image, int left, int top) {
    // The fast row copy is used only when the formats match and the image lies wholly inside the
    // target; anything else goes pixel by pixel through SetPixel.
    const bool inside = left >= 0 && top >= 0 && left + image.Width() <= target.Width() && top + image.Height() <= target.Height();
    if (image.Format() != target.Format() || !inside) {
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) target.SetPixel(left + x, top + y, image.Pixel(x, y));
        return;
    }
    // Both buffers are row-major with one element per pixel, so destination row (top + y) starts
    // at (top + y) * target width + left.
    const auto row = static_cast<std::ptrdiff_t>(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        const auto from = image.Raw().begin() + y * row;
        std::copy(from, from + row, target.Raw().begin() + (top + y) * static_cast<std::ptrdiff_t>(target.Width()) + left);
    }
}

// Shows each shown frame's tile as the strip picks its source (a patched tile from
// VERDATA.MUL, others from ART.MUL) and keeps what `take` makes of it; a frame whose
// tile lies outside 0..16383 is a blank 60 x 100 image.
template <typename Take>
std::vector<Bitmap> ShowFrames(ProgramState& state, const AnimRecord& record, std::int32_t selectedTile,
                               const std::function<bool(std::int32_t)>& isPatched, bool toFrame, Take take) {
    std::vector<Bitmap> images;
    const int shown = FramesShown(record);
    images.reserve(static_cast<std::size_t>(shown));
    // VERDATA.MUL's index is read once for all patched frames, not once for each.
    std::optional<VerdataIndex> index;
    const auto patchedEntry = [&](std::int32_t tile) -> const VerdataEntry* {
        // The index is read on the first patched frame only; if the read fails, an empty index
        // takes its place.
        if (!index) index = ReadVerdataEntries(state.Files.Verdata.get()).value_or(VerdataIndex{});
        return index->LastArt(tile);
    };
    for (int i = 0; i < shown; ++i) {
        // The sum is widened to 64 bits so that a large offset cannot overflow; for example, tile
        // 16380 plus offset 5 gives 16385, which is out of range and yields a blank frame.
        const std::int64_t tile = static_cast<std::int64_t>(selectedTile) + record.frameOffsets[static_cast<std::size_t>(i)];
        if (tile < 0 || tile >= kStaticTileCount) {
            images.push_back(BlankFrameImage());
            continue;
        }
        const auto t = static_cast<std::int32_t>(tile);
        state.DrawToFrameBitmap = toFrame;
        const PictureOutcome outcome =
            isPatched && isPatched(t) ? ShowPatchedTilePicture(state, patchedEntry(t)) : ShowTilePicture(state, t, PictureSource::Art);
        state.DrawToFrameBitmap = false;
        images.push_back(take(outcome));
    }
    return images;
}

}  // namespace

std::vector<Bitmap> DrawFrameImages(ProgramState& state, const AnimRecord& record, std::int32_t selectedTile,
                                    const std::function<bool(std::int32_t)>& isPatched) {
    return ShowFrames(state, record, selectedTile, isPatched, true,
                      [&state](const PictureOutcome&) { return FrameImageOf(state.FrameBitmap); });
}

std::vector<Bitmap> DrawFramePictures(ProgramState& state, const AnimRecord& record, std::int32_t selectedTile,
                                      const std::function<bool(std::int32_t)>& isPatched) {
    return ShowFrames(state, record, selectedTile, isPatched, false, [&state](const PictureOutcome& outcome) {
        const Bitmap& picture = state.Picture;
        const bool none = outcome.kind != PictureOutcome::Kind::Shown || picture.IsEmpty() || picture.IsBlankSize();
        return none ? BlankFrameImage() : picture;
    });
}

Bitmap ComposeStrip(const std::vector<Bitmap>& images, int stripOffset) {
    Bitmap strip(kStripWidth, kStripHeight, PixelFormat::Bits15);
    const int n = static_cast<int>(images.size());
    // The offset is clamped so that a full strip is always shown; for example, with 10 images and
    // offset 5, first becomes 2 and images 2 to 9 are drawn.
    const int first = n <= kStripCells ? 0 : std::clamp(stripOffset, 0, n - kStripCells);
    for (int i = first; i < std::min(n, first + kStripCells); ++i)
        DrawImage(strip, images[static_cast<std::size_t>(i)], 5 + 70 * (i - first), 3);
    return strip;
}

int StripOffsetRight(const AnimRecord& record, int stripOffset) {
    const int n = FramesShown(record);
    // The largest offset reached is n - 8; with 10 frames, offset 1 steps to 2, and offset 2 stays
    // at 2 because 2 + 8 is not less than 10.
    return n > kStripCells && stripOffset + kStripCells < n ? stripOffset + 1 : stripOffset;
}

int StripOffsetLeft(const AnimRecord& record, int stripOffset) {
    // With eight frames or fewer the offset is returned as it came in.
    return FramesShown(record) > kStripCells && stripOffset > 0 ? stripOffset - 1 : stripOffset;
}

}  // namespace tess
