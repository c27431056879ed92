/*
 * Checks that WriteBmpFile writes a 14-byte file header and a 40-byte info header, then the rows
 * bottom-up, each padded to a multiple of four bytes, with 15-bit pictures stored as 16-bit 5-5-5
 * values and 24-bit ones as blue, green, red. Parse reads the little-endian header fields back out
 * of the written bytes so each can be compared. The last two tests check that an old file is
 * replaced whole and that a failed write leaves nothing behind.
 */
#include "platform/BmpFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/TempFiles.h"

namespace tess {
namespace {

// The fields of the two headers that a reader relies on.
struct ParsedBmp {
    std::uint32_t fileSize, pixelOffset, infoSize, compression, imageSize;
    std::int32_t width, height;
    std::uint16_t planes, bitsPerPixel;
    std::vector<std::uint8_t> pixels;  // from pixelOffset to the end
};

ParsedBmp Parse(const std::vector<std::uint8_t>& b) {
    // Fields are little-endian; b.at throws on an offset past the end, so a file shorter than its
    // headers fails the test instead of being read past.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
    EXPECT_EQ(b.at(0), 'B');
    EXPECT_EQ(b.at(1), 'M');
    ParsedBmp p{u32(2), u32(10), u32(14), u32(30), u32(34), static_cast<std::int32_t>(u32(18)),
                static_cast<std::int32_t>(u32(22)), u16(26), u16(28), {}};
    EXPECT_EQ(u32(6), 0u);  // reserved
    p.pixels.assign(b.begin() + p.pixelOffset, b.end());
    return p;
}

// 3 x 2: top row red, green, blue; bottom row black, white, (8, 16, 248).
Bitmap Sample(PixelFormat format) {
    // Pixel (1, 1) is never set; the expected bytes show it white.
    Bitmap b(3, 2, format);
    b.SetPixel(0, 0, Rgb(255, 0, 0));
    b.SetPixel(1, 0, Rgb(0, 255, 0));
    b.SetPixel(2, 0, Rgb(0, 0, 255));
    b.SetPixel(0, 1, kBlack);
    b.SetPixel(2, 1, Rgb(8, 16, 248));
    return b;
}

TEST(BmpFileTest, WritesFifteenBitsAsSixteenBit555BottomUp) {
    TempDir dir;
    ASSERT_TRUE(WriteBmpFile(Sample(PixelFormat::Bits15), dir / "a.bmp"));
    const ParsedBmp p = Parse(ReadFileBytes(dir / "a.bmp"));
    EXPECT_EQ(p.pixelOffset, 54u);
    EXPECT_EQ(p.infoSize, 40u);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.planes, 1);
    EXPECT_EQ(p.bitsPerPixel, 16);
    EXPECT_EQ(p.compression, 0u);
    EXPECT_EQ(p.imageSize, 16u);  // rows of 6 bytes padded to 8
    EXPECT_EQ(p.fileSize, 70u);
    // Each 15-bit value is two bytes, low byte first: red 31 << 10 = 0x7C00 is 00 7C, and (1, 2,
    // 31) is 0x045F, stored as 5F 04.
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0xFF, 0x7F, 0x5F, 0x04, 0, 0,  // bottom row: black, white, (1, 2, 31)
        0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0,  // top row: red, green, blue
    };
    EXPECT_EQ(p.pixels, expected);
}

TEST(BmpFileTest, WritesTwentyFourBitsAsBgrBottomUp) {
    TempDir dir;
    ASSERT_TRUE(WriteBmpFile(Sample(PixelFormat::Bits24), dir / "a.bmp"));
    const ParsedBmp p = Parse(ReadFileBytes(dir / "a.bmp"));
    EXPECT_EQ(p.bitsPerPixel, 24);
    EXPECT_EQ(p.imageSize, 24u);  // rows of 9 bytes padded to 12
    EXPECT_EQ(p.fileSize, 78u);
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 255, 255, 255, 248, 16, 8, 0, 0, 0,  //
        0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,     //
    };
    EXPECT_EQ(p.pixels, expected);
}

TEST(BmpFileTest, ReplacesAnExistingFileWhole) {
    TempDir dir;
    WriteFileBytes(dir / "a.bmp", std::vector<std::uint8_t>(5000, 7));
    ASSERT_TRUE(WriteBmpFile(Bitmap(1, 1, PixelFormat::Bits24), dir / "a.bmp"));
    // One 24-bit pixel takes 3 bytes padded to 4, so the file is 54 + 4 = 58 bytes and nothing of
    // the 5000 old bytes stays.
    EXPECT_EQ(ReadFileBytes(dir / "a.bmp").size(), 58u);
}

TEST(BmpFileTest, FailureLeavesNoFileBehind) {
    TempDir dir;
    EXPECT_FALSE(WriteBmpFile(Sample(PixelFormat::Bits15), dir / "missing/a.bmp"));
    // A folder at the path is refused before anything is made beside it.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_FALSE(WriteBmpFile(Sample(PixelFormat::Bits15), dir / "taken"));
    // Only the folder the test made is left: neither failure leaves a target or a temporary file.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Folder())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace tess
