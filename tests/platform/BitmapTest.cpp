/*
 * Checks Bitmap's defaults and pixel rules: the blank picture's size, format and colour, resizing
 * that keeps the top-left area and fills new pixels with white, the 15-bit store's narrowing and
 * widening of channels, and coordinates outside the picture.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(BitmapTest, BlankIsWhite300By300At15Bits) {
    const Bitmap b = Bitmap::Blank();
    EXPECT_EQ(b.Width(), 300);
    EXPECT_EQ(b.Height(), 300);
    EXPECT_EQ(b.Format(), PixelFormat::Bits15);
    EXPECT_TRUE(b.IsBlankSize());
    EXPECT_EQ(b.Pixel(0, 0), kWhite);
    EXPECT_EQ(b.Pixel(299, 299), kWhite);
}

TEST(BitmapTest, ResizeKeepsTopLeftAndWhitensNewArea) {
    for (PixelFormat format : {PixelFormat::Bits15, PixelFormat::Bits24}) {
        Bitmap b(3, 2, format);
        b.SetPixel(0, 0, kBlack);
        b.SetPixel(2, 1, Rgb(255, 0, 0));
        // Growing from 3 x 2 to 5 x 4 keeps both set pixels at their coordinates; column 4 and row
        // 3 are new and read white.
        b.SetSize(5, 4);
        EXPECT_EQ(b.Pixel(0, 0), kBlack);
        EXPECT_EQ(b.Pixel(2, 1), Rgb(255, 0, 0));
        EXPECT_EQ(b.Pixel(4, 0), kWhite);
        EXPECT_EQ(b.Pixel(0, 3), kWhite);
        b.SetSize(1, 1);
        EXPECT_EQ(b.Pixel(0, 0), kBlack);
        b.SetSize(-4, 2);  // negative counts as 0
        EXPECT_EQ(b.Width(), 0);
        EXPECT_TRUE(b.IsEmpty());
    }
}

TEST(BitmapTest, FifteenBitsKeepTopFiveBitsAndWidenByReplication) {
    Bitmap b(2, 1, PixelFormat::Bits15);
    b.SetPixel(0, 0, Rgb(255, 131, 8));
    // Each channel keeps its top five bits: 255 >> 3 = 31, 131 >> 3 = 16 and 8 >> 3 = 1, packed
    // with red in the highest bits and blue in the lowest.
    EXPECT_EQ(b.Raw()[0], (31u << 10) | (16u << 5) | 1u);
    EXPECT_EQ(b.Pixel(0, 0), Rgb(255, 132, 8));  // 16 -> 132 by v << 3 | v >> 2
    b.SetPixel(1, 0, Rgb(248, 248, 248));
    b.SetFormat(PixelFormat::Bits24);
    EXPECT_EQ(b.Pixel(0, 0), Rgb(255, 132, 8));
    EXPECT_EQ(b.Pixel(1, 0), kWhite);  // 31 -> 255
    // Narrowing white gives 31 in every channel, so all fifteen bits are set.
    b.SetFormat(PixelFormat::Bits15);
    EXPECT_EQ(b.Raw()[1], 0x7FFFu);
}

TEST(BitmapTest, PixelsOutsideAreDroppedAndReadWhite) {
    Bitmap b(2, 2, PixelFormat::Bits24);
    const Bitmap before = b;
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {-32768, 40000}}) {
        b.SetPixel(x, y, kBlack);
        EXPECT_EQ(b.Pixel(x, y), kWhite);
    }
    EXPECT_EQ(b, before);
}

}  // namespace
}  // namespace tess
