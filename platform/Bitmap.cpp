/*
 * Stores pixels row-major in one vector, each a 32-bit value whose meaning follows the format: a
 * packed Pixel16 for 15 bits, 0x00BBGGRR for 24. SetPixel packs and Pixel unpacks, so callers
 * always pass and get 24-bit colours. SetFormat and SetSize rebuild the whole vector.
 */
#include "platform/Bitmap.h"

#include <algorithm>

namespace tess {

namespace {

// White packed to 5-5-5: all three channels 31.
constexpr std::uint32_t kWhite15 = 0x7FFF;

// Bit replication: channel 31 widens to 255, so white stays white.
std::uint32_t Unpack15(std::uint32_t p) {
    // Channel 16 widens to 128 | 4 = 132, and channel 31 to 248 | 7 = 255.
    return UnpackPixel16(p, [](std::uint32_t v) { return (v << 3) | (v >> 2); });
}

std::uint32_t WhiteIn(PixelFormat f) { return f == PixelFormat::Bits15 ? kWhite15 : kWhite; }

}  // namespace

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) { SetSize(width, height); }

Bitmap Bitmap::Blank() { return Bitmap(300, 300, PixelFormat::Bits15); }

void Bitmap::SetFormat(PixelFormat format) {
    if (format == format_) return;
    // Packing drops the low three bits of each channel, so 24 to 15 to 24 is lossy: a channel of 7
    // reads back as 0.
    for (auto& p : pixels_) p = format == PixelFormat::Bits24 ? Unpack15(p) : PackPixel16(p);
    format_ = format;
}

void Bitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    // Starts all white in the current format, then copies the overlapping top-left rectangle row
    // by row. A zero size gives an empty vector.
    std::vector<std::uint32_t> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), WhiteIn(format_));
    const int keepW = std::min(width, width_);
    const int keepH = std::min(height, height_);
    for (int y = 0; y < keepH; ++y) {
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, keepW,
                    next.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
}

void Bitmap::SetPixel(int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // A 24-bit bitmap keeps only the low three bytes of the colour.
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        format_ == PixelFormat::Bits15 ? PackPixel16(colour) : (colour & 0xFFFFFF);
}

std::uint32_t Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    return format_ == PixelFormat::Bits15 ? Unpack15(p) : p;
}

}  // namespace tess
