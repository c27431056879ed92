/*
 * Exercises art decoding by writing ARTIDX.MUL/ART.MUL images through DataFixture, then calling
 * ReadArtIndexEntry followed by ShowArtPicture on the shared ProgramState. ReadArtIndexEntry must
 * come first, since it loads the ArtOffset and ArtOffsetValid that ShowArtPicture decodes from.
 * The tests cover colour conversion, the full-editor rules (250-pixel limit, silent failures
 * ending in NoPicture and the 300x300 blank), the static-only rules (1024 limit, "illegal file
 * size" messages, diamonds for header 0) and frame mode, where drawing goes to a 60x100
 * FrameBitmap instead of the picture box.
 */
#include "datafiles/ArtDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "tests/datafiles/DataFixtures.h"

namespace tess::test {
namespace {

// Expected colours of the 15-bit words 0x7C00 and 0x001F under ArtColour.
constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);

TEST(ColourTest, ChannelConversions) {
    // v*255/31 truncated, per channel.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> art = {{0, 0}, {1, 8}, {16, 131}, {30, 246}, {31, 255}};
    for (const auto& [v, c] : art) {
        // Puts v into all three 5-bit channels (bits 10, 5 and 0) to get a grey; for example v =
        // 16 gives 16 * 255 = 4080, and 4080 / 31 truncates to 131.
        EXPECT_EQ(ArtColour(static_cast<std::uint16_t>(v << 10 | v << 5 | v)), Rgb(c, c, c)) << v;
        // Only the low five bits are tested here; they land in blue and are scaled by 8, not
        // stretched by 255/31, so 31 gives 248 rather than 255.
        EXPECT_EQ(VerdataColour(static_cast<std::uint16_t>(v)), Rgb(0, 0, v * 8)) << v;
    }
    EXPECT_EQ(ArtColour(0x7C00), kRed);
    EXPECT_EQ(ArtColour(0x03E0), Rgb(0, 255, 0));
    EXPECT_EQ(ArtColour(0x001F), kBlue);
    // Bit 15 on its own gives black, so the top bit adds no colour.
    EXPECT_EQ(ArtColour(0x8000), kBlack);
    // Under the verdata conversion, each channel of 31 becomes 31 * 8 = 248.
    EXPECT_EQ(VerdataColour(0x7FFF), Rgb(248, 248, 248));
}

// The decoders store a Pixel16's low 15 bits straight into a 15-bit target; that
// must be exactly what setting either conversion's colour would store.
TEST(ColourTest, FifteenBitTargetStoresThePixelsLow15Bits) {
    Bitmap b(1, 1, PixelFormat::Bits15);
    // Walks all 65536 words, including those with bit 15 set, so both conversions are shown to
    // drop the high bit in a 15-bit target.
    for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
        const auto pixel = static_cast<std::uint16_t>(p);
        b.SetPixel(0, 0, ArtColour(pixel));
        // ASSERT stops at the first wrong word instead of reporting up to 65536 failures.
        ASSERT_EQ(b.Raw()[0], p & 0x7FFF) << p;
        b.SetPixel(0, 0, VerdataColour(pixel));
        ASSERT_EQ(b.Raw()[0], p & 0x7FFF) << p;
    }
}

// A fixture with ART.MUL/ARTIDX.MUL holding the given records as tiles 0, 1, ...
struct ArtCase {
    const char* label;
    // Bytes placed as tile 0, after the fixture's 16-byte lead.
    Bytes record;
    // Expected NoPicture flag after decoding.
    bool noPicture;
    int width, height;                                     // the picture afterwards
    std::vector<std::tuple<int, int, std::uint32_t>> pixels;  // (x, y, colour) checks
};

class FullEditorDecodeTest : public ::testing::TestWithParam<ArtCase> {};

TEST_P(FullEditorDecodeTest, DecodesIntoThePictureBox) {
    const ArtCase& c = GetParam();
    DataFixture fx;
    ArtFiles files;
    files.Add(0, c.record);
    fx.OpenArt(files);
    // A 24-bit 20x20 picture is placed first, so every case proves the decoder replaces both the
    // size and the format (Bits15 afterwards).
    fx.state.Picture = Bitmap(20, 20, PixelFormat::Bits24);  // something to be replaced
    ASSERT_TRUE(ReadArtIndexEntry(fx.state, 0));
    const PictureOutcome outcome = ShowArtPicture(fx.state);
    EXPECT_EQ(fx.state.NoPicture, c.noPicture);
    // A 300x300 result stands for the blank picture; no decoded picture can be that size here,
    // because the full-editor limit is 250.
    const bool blank = c.width == 300 && c.height == 300;
    EXPECT_EQ(outcome.kind, c.noPicture ? PictureOutcome::Kind::NoPictureDefined
                            : blank     ? PictureOutcome::Kind::Blank
                                        : PictureOutcome::Kind::Shown);
    EXPECT_EQ(fx.state.Picture.Width(), c.width);
    EXPECT_EQ(fx.state.Picture.Height(), c.height);
    EXPECT_EQ(fx.state.Picture.Format(), PixelFormat::Bits15);
    for (const auto& [x, y, colour] : c.pixels) EXPECT_EQ(fx.state.Picture.Pixel(x, y), colour) << x << "," << y;
    if (c.width == 300 && c.height == 300) {
        // The blank must equal Bitmap::Blank() exactly, not just have its size.
        EXPECT_EQ(fx.state.Picture, Bitmap::Blank());
    }
    // Under the full-editor rules, every failure in these cases is silent.
    EXPECT_TRUE(fx.messages.messages.empty());
    // Frame mode is off, so nothing may be drawn into FrameBitmap.
    EXPECT_TRUE(fx.state.FrameBitmap.IsEmpty());
}

// Builds a record from raw words after the header.
Bytes Raw(std::initializer_list<int> words) { return Words({255, 0}) + Words(words); }

Bytes NegativeSkipLoop() {
    // One line whose runs keep stepping back (skip -2, count 2) and never end: only the end of the file stops it.
    Bytes b = Raw({4, 1, 0});
    // Each run is four words (skip -2, count 2, two red pixels), and no (0, 0) end run follows the
    // 200 of them.
    for (int i = 0; i < 200; ++i) b = b + Words({-2, 2, 0x7C00, 0x7C00});
    return b;
}

// Each case is named by its label. In ThreeByOne, skip 1 puts red at x = 1 and blue at x = 2, and
// x = 0 stays white. Width or height 0, or above 250, sets NoPicture and gives the blank.
// HeaderZero gives the blank but leaves NoPicture false. The last two cases differ only in run
// count: 2700 runs of 4 words stay under 16384 words, while 4096 runs do not.
INSTANTIATE_TEST_SUITE_P(
    Records, FullEditorDecodeTest,
    ::testing::Values(
        ArtCase{"ThreeByOne", ArtRecord(255, 3, 1, {{ArtRun{1, {0x7C00, 0x001F}}}}), false, 3, 1,
                {{0, 0, kWhite}, {1, 0, kRed}, {2, 0, kBlue}}},
        ArtCase{"BlackAndWhitePixels", ArtRecord(255, 2, 1, {{ArtRun{0, {0x8000, 0x7FFF}}}}), false, 2, 1,
                {{0, 0, kBlack}, {1, 0, kWhite}}},
        ArtCase{"MaximumSize", DiagonalArtRecord(250, 250, 0x001F), false, 250, 250,
                {{0, 0, kBlue}, {1, 0, kWhite}, {249, 249, kBlue}}},
        ArtCase{"Width251", SolidArtRecord(251, 1, 0x001F), true, 300, 300, {}},
        ArtCase{"Height251", SolidArtRecord(1, 251, 0x001F), true, 300, 300, {}},
        ArtCase{"Width0", ArtRecord(255, 0, 1, {{}}), true, 300, 300, {}},
        ArtCase{"Height0", ArtRecord(255, 1, 0, {}), true, 300, 300, {}},
        ArtCase{"HeaderZero", ArtRecord(0, 3, 1, {{ArtRun{0, {0x7C00}}}}), false, 300, 300, {}},
        // Runs ending at width + 1 are accepted (the extra pixel is cut away), at width + 2 flagged.
        ArtCase{"RunEndsAtWidthPlus1", ArtRecord(255, 3, 1, {{ArtRun{1, {0x7C00, 0x7C00, 0x7C00}}}}), false, 3, 1,
                {{0, 0, kWhite}, {2, 0, kRed}}},
        ArtCase{"RunEndsAtWidthPlus2", ArtRecord(255, 3, 1, {{ArtRun{2, {0x7C00, 0x7C00, 0x7C00}}}}), true, 3, 1, {}},
        // x is signed 16-bit: 32767 + 1 wraps to -32768, + 32767 is -1, so the second run's second pixel is x = 0.
        ArtCase{"PositionWraps", Raw({2, 1, 0, 32767, 1, 0x001F, 32767, 2, 0x001F, 0x7C00, 0, 0}), false, 2, 1,
                {{0, 0, kRed}, {1, 0, kWhite}}},
        ArtCase{"NegativeCountDrawsNothing", Raw({2, 1, 0, 0, -1, 1, 1, 0x7C00, 0, 0}), false, 2, 1,
                {{0, 0, kRed}, {1, 0, kWhite}}},
        // The file ends inside the record: treated as a bounds failure, and never loops.
        ArtCase{"EndsInsideRun", Raw({3, 1, 0, 0, 3, 0x7C00}), true, 300, 300, {}},
        ArtCase{"EndsInsideTable", Raw({3, 2, 0}), true, 300, 300, {}},
        ArtCase{"EndsInsideSize", Raw({3}), true, 300, 300, {}},
        ArtCase{"NegativeSkipLoopAtEndOfFile", NegativeSkipLoop(), true, 300, 300, {}},
        // 4096 runs of 6 words overrun the 16384 words that any honest line stays within.
        ArtCase{"LineRunsOnOverItself", EndlessLinesRecord(10, 2, 4096), true, 300, 300, {}},
        ArtCase{"LineWithinItsWords", EndlessLinesRecord(10, 2, 2700), false, 10, 2, {}}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(ArtIndexTest, ReadsOffsetsAndMarksMissingEntries) {
    DataFixture fx;
    ArtFiles files;
    files.Add(0, SolidArtRecord(1, 1, 0));
    // Tile 2's record offset; tile 1 gets no record, so its entry is 0xFFFFFFFF.
    const std::uint32_t second = files.Add(2, SolidArtRecord(1, 1, 0));
    fx.OpenArt(files);
    ASSERT_TRUE(ReadArtIndexEntry(fx.state, 2));
    EXPECT_EQ(fx.state.ArtOffset, static_cast<std::int32_t>(second));
    ASSERT_TRUE(ReadArtIndexEntry(fx.state, 1));
    // A missing entry still reads successfully; its offset is taken as signed, giving -1.
    EXPECT_EQ(fx.state.ArtOffset, -1);  // 0xFFFFFFFF
    ASSERT_TRUE(ReadArtIndexEntry(fx.state, 2));
    // Each rejected tile number clears ArtOffsetValid but leaves ArtOffset at the last good value.
    for (std::int32_t n : {3, -16385, 16384}) {
        EXPECT_FALSE(ReadArtIndexEntry(fx.state, n)) << n;
        EXPECT_FALSE(fx.state.ArtOffsetValid);
        EXPECT_EQ(fx.state.ArtOffset, static_cast<std::int32_t>(second));
    }
}

// Without an index entry, or with an offset outside ART.MUL, both programs show the
// blank picture without a message, and a frame being drawn keeps the previous one.
TEST(ArtIndexTest, NothingToShowGivesBlankPictureInBothPrograms) {
    // The same silent blank is required under both rule sets.
    for (const DecodeRules& rules : {kFullEditorRules, kStaticOnlyRules}) {
        DataFixture fx(rules);
        ArtFiles files;
        files.Add(0, SolidArtRecord(2, 2, 0));
        files.offsets[1] = 0xFFFFFFFFu;  // negative
        files.offsets[2] = 1u << 20;     // past the end
        fx.OpenArt(files);
        for (std::int32_t n : {1, 2, 3}) {
            // The picture is reset before each tile, so each blank comes from that tile's own
            // show.
            fx.state.Picture = Bitmap(5, 5, PixelFormat::Bits15);
            // The result is ignored because tile 3 is past the index and fails the read itself.
            ReadArtIndexEntry(fx.state, n);
            EXPECT_EQ(ShowArtPicture(fx.state).kind, PictureOutcome::Kind::Blank) << n;
            EXPECT_EQ(fx.state.Picture, Bitmap::Blank()) << n;
        }
        EXPECT_TRUE(fx.messages.messages.empty());
    }
}

// lineStart is signed: -32768 words reaches 64 KiB before the run data, not after it.
TEST(ArtDecodeTest, LineStartIsSigned) {
    DataFixture fx;
    ArtFiles files;
    const std::uint32_t recordAt = 70000;
    const std::uint32_t runData = recordAt + 10;  // header, width, height, one lineStart
    // The file must extend 64 KiB past the run data, so that a wrong, unsigned reading would find
    // blue instead of running off the end.
    files.art.assign(runData + 65536 + 16, 0);
    const Bytes red = Words({0, 1, 0x7C00, 0, 0});
    const Bytes blue = Words({0, 1, 0x001F, 0, 0});
    // -32768 words is -65536 bytes, so the red line sits exactly where a signed lineStart points.
    std::copy(red.begin(), red.end(), files.art.begin() + (runData - 65536));
    // Blue sits where an unsigned lineStart of 32768 words would point.
    std::copy(blue.begin(), blue.end(), files.art.begin() + (runData + 65536));
    // Header 255 as two words, width 1, height 1, and a single lineStart of -32768.
    const Bytes record = Words({255, 0, 1, 1, -32768});
    std::copy(record.begin(), record.end(), files.art.begin() + recordAt);
    files.offsets[0] = recordAt;
    fx.OpenArt(files);
    ReadArtIndexEntry(fx.state, 0);
    ShowArtPicture(fx.state);
    EXPECT_FALSE(fx.state.NoPicture);
    EXPECT_EQ(fx.state.Picture.Pixel(0, 0), kRed);
}

TEST(ArtDecodeTest, WidensIntoA24BitTarget) {
    DataFixture fx;
    ArtFiles files;
    const std::uint32_t at = files.Add(0, ArtRecord(255, 2, 1, {{ArtRun{0, {0x4210, 0x7FFF}}}}));
    fx.OpenArt(files);
    fx.state.Picture = Bitmap(300, 300, PixelFormat::Bits24);
    // Seeking to at + 4 skips the 32-bit header, so DecodeStaticArt starts at the width word; it
    // keeps the caller's 24-bit target instead of replacing it.
    ASSERT_TRUE(SeekFile(fx.state.Files.Art.get(), at + 4));
    DecodeStaticArt(fx.state);
    EXPECT_EQ(fx.state.Picture.Format(), PixelFormat::Bits24);
    // 0x4210 holds 16 in each channel, which widens to 131 as in the conversion table.
    EXPECT_EQ(fx.state.Picture.Pixel(0, 0), Rgb(131, 131, 131));
    EXPECT_EQ(fx.state.Picture.Pixel(1, 0), kWhite);
}

class FrameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.Add(0, ArtRecord(255, 3, 2, {{ArtRun{0, {0x7C00}}}, {ArtRun{2, {0x001F}}}}));
        files.Add(1, ArtRecord(0, 3, 1, {{}}));
        // Width 251 fails the full-editor bound.
        files.Add(2, SolidArtRecord(251, 1, 0));
        files.Add(3, Raw({3, 1, 0, 0, 3, 0x7C00}));  // truncated
        fx.OpenArt(files);
        // Stores a previous 60x100 frame with black at (1, 1), plus a 7x7 picture box that must
        // survive.
        fx.EnterFrameMode();
    }
    // The index read must precede the show, as in every test here.
    void Show(std::int32_t tile) {
        ReadArtIndexEntry(fx.state, tile);
        ShowArtPicture(fx.state);
    }

    DataFixture fx;
    ArtFiles files;
};

TEST_F(FrameModeTest, DrawsIntoA60By100FrameAndLeavesThePictureBox) {
    Show(0);
    const Bitmap& frame = fx.state.FrameBitmap;
    EXPECT_EQ(frame.Width(), 60);
    EXPECT_EQ(frame.Height(), 100);
    EXPECT_EQ(frame.Format(), PixelFormat::Bits15);
    EXPECT_EQ(frame.Pixel(0, 0), kRed);
    EXPECT_EQ(frame.Pixel(2, 1), kBlue);
    EXPECT_EQ(frame.Pixel(1, 1), kWhite);  // nothing of the previous frame
    // In frame mode the picture box is left exactly as it was.
    EXPECT_EQ(fx.state.Picture, fx.boxPicture);
}

TEST_F(FrameModeTest, NoPictureKeepsThePreviousFrame) {
    // Tile 4 is past the four index entries, so its index read fails.
    for (std::int32_t tile : {1, 2, 3, 4}) {  // header 0, bounds, truncated, no index entry
        Show(tile);
        EXPECT_EQ(fx.state.FrameBitmap, fx.previousFrame) << tile;
        EXPECT_EQ(fx.state.Picture, fx.boxPicture);
    }
    EXPECT_TRUE(fx.messages.messages.empty());
}

TEST_F(FrameModeTest, StaticOnlyRulesHaveNoFrameTarget) {
    // DrawToFrameBitmap stays set from SetUp, yet the static-only rules still decode into the
    // picture box.
    fx.state.rules = kStaticOnlyRules;
    Show(0);
    EXPECT_EQ(fx.state.FrameBitmap, fx.previousFrame);
    EXPECT_EQ(fx.state.Picture.Width(), 3);
    EXPECT_EQ(fx.state.Picture.Pixel(0, 0), kRed);
}

// The static-only rules: upper bound 1024 with a message, no run-end test, diamonds for header 0.
struct StaticOnlyCase {
    const char* label;
    Bytes record;
    // Expected error texts; the fixture also requires each one to be an "ERROR" box.
    std::vector<std::string> messages;
    int width, height;
};

class StaticOnlyDecodeTest : public ::testing::TestWithParam<StaticOnlyCase> {};

TEST_P(StaticOnlyDecodeTest, Decodes) {
    const StaticOnlyCase& c = GetParam();
    DataFixture fx(kStaticOnlyRules);
    ArtFiles files;
    files.Add(0, c.record);
    fx.OpenArt(files);
    // Forcing NoPicture false lets the final check show that the static-only rules never set it,
    // even on failure.
    fx.state.NoPicture = false;
    ReadArtIndexEntry(fx.state, 0);
    const PictureOutcome outcome = ShowArtPicture(fx.state);
    EXPECT_EQ(fx.Errors(), c.messages);
    // Any failure must come back as a Message outcome carrying "illegal file size".
    const PictureOutcome expected = c.messages.empty() ? PictureOutcome{PictureOutcome::Kind::Shown, {}}
                                                       : PictureOutcome{PictureOutcome::Kind::Message, "illegal file size"};
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(fx.state.Picture.Width(), c.width);
    EXPECT_EQ(fx.state.Picture.Height(), c.height);
    EXPECT_FALSE(fx.state.NoPicture);
}

// Under these rules a 0x0 record is accepted, and a run past the width is drawn without failing
// the line; truncation and runaway chains still fail, with the message.
INSTANTIATE_TEST_SUITE_P(
    Records, StaticOnlyDecodeTest,
    ::testing::Values(StaticOnlyCase{"Width300Height200", DiagonalArtRecord(300, 200, 0x001F), {}, 300, 200},
                      StaticOnlyCase{"Width1024", ArtRecord(255, 1024, 1, {{}}), {}, 1024, 1},
                      StaticOnlyCase{"Width1025", ArtRecord(255, 1025, 1, {{}}), {"illegal file size"}, 300, 300},
                      StaticOnlyCase{"Height1025", ArtRecord(255, 1, 1025, {}), {"illegal file size"}, 300, 300},
                      StaticOnlyCase{"RunPastWidthIsDrawn", ArtRecord(255, 3, 1, {{ArtRun{5, {0x7C00}}}}), {}, 3, 1},
                      StaticOnlyCase{"NoLowerBound", ArtRecord(255, 0, 0, {}), {}, 0, 0},
                      StaticOnlyCase{"Truncated", Raw({3, 1, 0, 0, 3, 0x7C00}), {"illegal file size"}, 300, 300},
                      StaticOnlyCase{"NegativeSkipLoopAtEndOfFile", NegativeSkipLoop(), {"illegal file size"}, 300, 300},
                      StaticOnlyCase{"LineRunsOnOverItself", EndlessLinesRecord(10, 2, 4096), {"illegal file size"}, 300, 300},
                      // The most runs an honest line of the widest record holds: one per pixel, then the end.
                      StaticOnlyCase{"OneRunPerPixelAt1024", ArtRecord(255, 1024, 1, {std::vector<ArtRun>(1024, ArtRun{0, {0x7C00}})}),
                                     {}, 1024, 1}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(DiamondTileTest, HeaderZeroDrawsA44RowDiamond) {
    DataFixture fx(kStaticOnlyRules);
    ArtFiles files;
    // 1012 values; the first two are the zero header (black), the rest blue.
    Bytes tile = Words({0, 0});
    // Fills 1010 blue words after the two zero header words, 1012 values in all.
    for (int i = 2; i < 1012; ++i) tile = tile + Words({0x001F});
    files.Add(0, tile);
    fx.OpenArt(files);
    ReadArtIndexEntry(fx.state, 0);
    ShowArtPicture(fx.state);
    EXPECT_TRUE(fx.messages.messages.empty());
    const Bitmap& p = fx.state.Picture;
    ASSERT_EQ(p.Width(), 300);
    ASSERT_EQ(p.Height(), 300);
    // The header's two words are drawn as the diamond's first row, at x = 99 and 100.
    EXPECT_EQ(p.Pixel(99, 1), kBlack);
    EXPECT_EQ(p.Pixel(100, 1), kBlack);
    EXPECT_EQ(p.Pixel(98, 2), kBlue);
    for (int y = 0; y < 46; ++y) {
        // Rows 1 to 22 hold 2y values and rows 23 to 44 hold 90 - 2y; each half sums to 506, which
        // together use up exactly the 1012 values.
        const int n = y == 0 || y == 45 ? 0 : (y <= 22 ? 2 * y : 90 - 2 * y);
        // The upper half starts at 100 - y and the lower at 55 + y; for example, row 23 starts at
        // 78 with 44 values, matching row 22.
        const int from = y <= 22 ? 100 - y : 55 + y;
        int drawn = 0;
        for (int x = 0; x < 300; ++x) {
            // White is the untouched background of the blank picture.
            if (p.Pixel(x, y) == kWhite) continue;
            ++drawn;
            EXPECT_TRUE(x >= from && x < from + n) << x << "," << y;
        }
        EXPECT_EQ(drawn, n) << "row " << y;
    }
}

TEST(DiamondTileTest, ShortDiamondReportsIllegalSize) {
    DataFixture fx(kStaticOnlyRules);
    ArtFiles files;
    // Two header words and three blue values: row 2 needs four values from x = 98, so it ends one
    // short.
    files.Add(0, Words({0, 0, 0x001F, 0x001F, 0x001F}));
    fx.OpenArt(files);
    ReadArtIndexEntry(fx.state, 0);
    ShowArtPicture(fx.state);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"illegal file size"});
    // Pixels drawn before the data ran out stay in place despite the message.
    EXPECT_EQ(fx.state.Picture.Pixel(99, 1), kBlack);
    EXPECT_EQ(fx.state.Picture.Pixel(100, 2), kBlue);
    EXPECT_EQ(fx.state.Picture.Pixel(101, 2), kWhite);  // the sixth value never came
}

}  // namespace
}  // namespace tess::test
