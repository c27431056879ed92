#include "datafiles/TilePicture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/datafiles/DataFixtures.h"

namespace tess::test {
namespace {

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);

// Tiles 3 to 6 in ART.MUL and VERDATA.MUL; the selected tile is 9 throughout, so a
// routine that read SelectedTile would show nothing of these.
class TilePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtFiles art;
        art.Add(3, SolidArtRecord(2, 1, 0x7C00));
        art.Add(4, SolidArtRecord(3, 1, 0x001F));
        art.Add(5, SolidArtRecord(251, 1, 0x001F));  // fails the bounds
        fx.OpenArt(art);
        fx.OpenVerdata(VerdataFile({{kFileIdArt, kStaticBlockBase + 4, SolidArtRecord(5, 1, 0x7C00)},
                                    {kFileIdArt, kStaticBlockBase + 6, SolidArtRecord(1025, 1, 0x7C00)}}));
        fx.state.SelectedTile = 9;
    }

    DataFixture fx;
};

TEST_F(TilePictureTest, ShowsTheGivenTileFromTheChosenSource) {
    using Kind = PictureOutcome::Kind;
    struct Case {
        std::int32_t tile;
        PictureSource source;
        PictureOutcome outcome;
        int width;  // of the picture afterwards
        std::uint32_t firstPixel;
    };
    const Case cases[] = {
        {3, PictureSource::Art, {Kind::Shown, {}}, 2, kRed},
        {4, PictureSource::Art, {Kind::Shown, {}}, 3, kBlue},
        {4, PictureSource::Patched, {Kind::Shown, {}}, 5, kRed},
        {3, PictureSource::Patched, {Kind::Blank, {}}, 300, kWhite},  // no patch of its own
        {5, PictureSource::Art, {Kind::NoPictureDefined, {}}, 300, kWhite},
        {6, PictureSource::Patched, {Kind::Message, "illegal file size"}, 300, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        fx.messages.messages.clear();
        fx.state.NoPicture = true;  // left over from an earlier tile
        EXPECT_EQ(ShowTilePicture(fx.state, c.tile, c.source), c.outcome);
        EXPECT_EQ(fx.state.NoPicture, c.outcome.kind == Kind::NoPictureDefined);
        EXPECT_EQ(fx.state.Picture.Width(), c.width);
        EXPECT_EQ(fx.state.Picture.Pixel(0, 0), c.firstPixel);
        EXPECT_EQ(fx.messages.messages.size(), c.outcome.kind == Kind::Message ? 1u : 0u);
        EXPECT_EQ(fx.state.SelectedTile, 9);
    }
}

// The frame strip: tile SelectedTile + offset into FrameBitmap, the patched picture
// for a patched tile whatever the check boxes say, the picture box left alone.
TEST_F(TilePictureTest, DrawsFramesOfOtherTilesIntoTheFrameBitmap) {
    fx.EnterFrameMode();
    fx.state.SelectedTile = 2;
    // Tile 4's patch is 5 red pixels (its art 3 blue ones), tile 3's art 2 red ones.
    for (const auto& [offset, marked, redPixels] : {std::tuple{2, true, 5}, std::tuple{1, false, 2}}) {
        const std::int32_t tile = fx.state.SelectedTile + offset;
        SCOPED_TRACE(tile);
        EXPECT_EQ(ShowTilePicture(fx.state, tile, SelectionSource(marked, true)).kind, PictureOutcome::Kind::Shown);
        EXPECT_EQ(fx.state.FrameBitmap.Width(), 60);
        EXPECT_EQ(fx.state.FrameBitmap.Pixel(redPixels - 1, 0), kRed);
        EXPECT_EQ(fx.state.FrameBitmap.Pixel(redPixels, 0), kWhite);
    }
    EXPECT_EQ(fx.state.Picture, fx.boxPicture);
    EXPECT_EQ(fx.state.SelectedTile, 2);
}

}  // namespace
}  // namespace tess::test
