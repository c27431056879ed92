#include "animation/FrameStrip.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/datafiles/DataFixtures.h"

namespace tess::test {
namespace {

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
constexpr std::uint32_t kGreen = Rgb(0, 255, 0);

// Tile 10 red and tile 11 blue in ART.MUL; tile 11 patched green and tile 13 patched with
// a picture whose drawing stops after two pixels, in VERDATA.MUL. Tile 12 has no picture anywhere.
class FrameStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtFiles art;
        art.Add(10, SolidArtRecord(3, 2, 0x7C00));
        art.Add(11, SolidArtRecord(2, 2, 0x001F));
        fx.OpenArt(art);
        fx.OpenVerdata(VerdataFile({{kFileIdArt, kStaticBlockBase + 11, SolidArtRecord(4, 2, 0x03E0)},
                                    {kFileIdArt, kStaticBlockBase + 13, Words({255, 0, 5, 1, 0, 0, 2, 0x7C00, 0x7C00, 0, 1001})}}));
    }
    std::vector<Bitmap> Draw(const AnimRecord& r, std::int32_t selected) {
        return DrawFrameImages(fx.state, r, selected, [](std::int32_t t) { return t == 11 || t == 13; });
    }

    DataFixture fx;
};

TEST_F(FrameStripTest, DecodesOneFrameImageForEachShownFrame) {
    AnimRecord r;
    r.frameCount = 70;  // more than the 64 offsets: 64 frames
    const std::int8_t offsets[] = {2, 0, 1, -11, 2, 3};
    for (std::size_t i = 0; i < std::size(offsets); ++i) r.frameOffsets[i] = offsets[i];
    fx.state.SelectedTile = 77;
    const std::vector<Bitmap> images = Draw(r, 10);

    ASSERT_EQ(images.size(), 64u);
    for (const Bitmap& image : images) {
        EXPECT_EQ(image.Width(), 60);
        EXPECT_EQ(image.Height(), 100);
    }
    struct Expect {
        std::size_t frame;
        std::uint32_t at00, at20;  // pixels (0, 0) and (2, 0)
    };
    for (const Expect& e : {
             Expect{0, kWhite, kWhite},  // tile 12 before anything was decoded: blank
             Expect{1, kRed, kRed},      // tile 10 from ART.MUL
             Expect{2, kGreen, kGreen},  // tile 11: its patch, whatever the check boxes say
             Expect{3, kWhite, kWhite},  // tile -1: blank
             Expect{4, kGreen, kGreen},  // tile 12 again: the last decoded frame, tile 11's
             Expect{5, kRed, kWhite},    // tile 13: two pixels drawn before a run of 1001 stopped it
             Expect{63, kRed, kRed},
         }) {
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(images[e.frame].Pixel(0, 0), e.at00);
        EXPECT_EQ(images[e.frame].Pixel(2, 0), e.at20);
    }
    // Tile 13's stopped drawing left FrameBitmap 300 x 300: its image is the top-left part.
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"illegal file size"});
    EXPECT_FALSE(fx.state.DrawToFrameBitmap);
    EXPECT_EQ(fx.state.SelectedTile, 77);
}

TEST_F(FrameStripTest, ATileWithoutPictureRepeatsThePreviousFrame) {
    AnimRecord r;
    r.frameCount = 3;
    r.frameOffsets[0] = 1;   // tile 11, patched: green
    r.frameOffsets[1] = 2;   // tile 12: no picture
    r.frameOffsets[2] = 0;   // tile 10: red
    const std::vector<Bitmap> images = Draw(r, 10);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[1], images[0]);
    EXPECT_EQ(images[1].Pixel(3, 1), kGreen);
    EXPECT_EQ(images[2].Pixel(2, 1), kRed);
    EXPECT_EQ(images[2].Pixel(3, 1), kWhite);
}

TEST(ComposeStripTest, PlacesEightCellsFromTheStripOffset) {
    std::vector<Bitmap> images;
    for (std::uint32_t i = 0; i < 10; ++i) {
        images.emplace_back(60, 100, PixelFormat::Bits15);
        images.back().SetPixel(0, 0, Rgb(8 * i, 0, 0));  // distinct in 15 bits
        images.back().SetPixel(59, 99, Rgb(0, 8 * i, 0));
    }
    struct Case {
        std::size_t count;
        int stripOffset;
        int firstShown;  // the image in cell 0
    };
    for (const Case& c : {Case{10, 0, 0}, Case{10, 2, 2}, Case{10, 5, 2}, Case{5, 3, 0}, Case{8, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.count) + " images from " + std::to_string(c.stripOffset));
        const std::vector<Bitmap> some(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(c.count));
        const Bitmap strip = ComposeStrip(some, c.stripOffset);
        EXPECT_EQ(strip.Width(), 600);
        EXPECT_EQ(strip.Height(), 150);
        for (int cell = 0; cell < 8; ++cell) {
            const int x = 5 + 70 * cell;
            const auto image = static_cast<std::uint32_t>(c.firstShown + cell);
            const bool filled = image < c.count;
            EXPECT_EQ(strip.Pixel(x, 3), filled ? images[image].Pixel(0, 0) : kWhite) << cell;
            EXPECT_EQ(strip.Pixel(x + 59, 102), filled ? images[image].Pixel(59, 99) : kWhite) << cell;
            EXPECT_EQ(strip.Pixel(x - 1, 3), kWhite) << cell;
            EXPECT_EQ(strip.Pixel(x + 60, 103), kWhite) << cell;
        }
    }
}

TEST(ComposeStripTest, ScrollStepsStopAtTheShownFrames) {
    struct Case {
        int count, from, right, left;
    };
    for (const Case& c : {Case{1, 0, 0, 0}, Case{8, 0, 0, 0}, Case{9, 0, 1, 0}, Case{9, 1, 1, 0}, Case{64, 56, 56, 55},
                          Case{200, 56, 56, 55}, Case{0, 0, 0, 0}}) {
        AnimRecord r;
        r.frameCount = static_cast<std::uint8_t>(c.count);
        EXPECT_EQ(StripOffsetRight(r, c.from), c.right) << c.count << " from " << c.from;
        EXPECT_EQ(StripOffsetLeft(r, c.from), c.left) << c.count << " from " << c.from;
    }
}

}  // namespace
}  // namespace tess::test
