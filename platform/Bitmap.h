#pragma once
// A picture as the decoders, the encoder and the windows share it: a size, a
// pixel format of 15 or 24 bits per pixel, and one colour per pixel.
//
// Colours are passed as red + 256*green + 65536*blue (8 bits a channel).
// A 15-bit bitmap keeps the top five bits of each channel; reading one back
// widens by bit replication (v << 3 | v >> 2), so channel 31 reads as 255 and
// the white of the blank picture stays white (and transparent to the encoder).

#include <cstdint>
#include <vector>

namespace tess {

enum class PixelFormat { Bits15, Bits24 };

class Bitmap {
public:
    Bitmap() = default;  // 0 x 0, 15 bits per pixel
    Bitmap(int width, int height, PixelFormat format);  // all white

    // The blank picture: 300 x 300, 15 bits per pixel, white.
    static Bitmap Blank();

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    // The blank picture's size marks "no picture" for the save, encode, copy and patch commands.
    bool IsBlankSize() const { return width_ == 300 && height_ == 300; }

    // Converts every pixel to the new format (15 -> 24 widens by bit replication).
    void SetFormat(PixelFormat format);
    // Keeps the top-left part; area that the resize adds is white. Negative sizes count as 0.
    void SetSize(int width, int height);
    // Pixels outside the bitmap are dropped.
    void SetPixel(int x, int y, std::uint32_t colour);
    // Outside the bitmap: white.
    std::uint32_t Pixel(int x, int y) const;

    // Raw access for fast conversions: each pixel is one 32-bit value,
    // 0x00BBGGRR for 24 bits, the packed 5-5-5 value (red in bits 10-14) for 15 bits.
    const std::vector<std::uint32_t>& Raw() const { return pixels_; }
    std::vector<std::uint32_t>& Raw() { return pixels_; }

    bool operator==(const Bitmap&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bits15;
    std::vector<std::uint32_t> pixels_;  // row-major, width_ * height_
};

// Colour helpers.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0;

// Pixel16, the 15-bit colour of the art records and of a 15-bit bitmap: the top
// five bits of red in bits 10-14, green in 5-9, blue in 0-4; bit 15 is no part of it.
constexpr std::uint16_t PackPixel16(std::uint32_t colour) {
    const std::uint32_t r = (colour & 0xFF) >> 3;
    const std::uint32_t g = ((colour >> 8) & 0xFF) >> 3;
    const std::uint32_t b = ((colour >> 16) & 0xFF) >> 3;
    return static_cast<std::uint16_t>((r << 10) | (g << 5) | b);
}
// The colour of a Pixel16, each 5-bit channel v widened to 8 bits by widen(v).
template <typename Widen>
constexpr std::uint32_t UnpackPixel16(std::uint32_t pixel, Widen widen) {
    return Rgb(widen((pixel >> 10) & 31u), widen((pixel >> 5) & 31u), widen(pixel & 31u));
}

}  // namespace tess
