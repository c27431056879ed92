/*
 * Checks reading VERDATA.MUL. ReadVerdataEntries parses a count and 20-byte entries from an open
 * file. ReadVerdataIndex opens the file at VerdataPath and marks the tile rows of entries with
 * file id 3 or 4. ShowVerdataPicture decodes a tile's last art entry into the picture box, or into
 * FrameBitmap in frame mode. Cases cover counts larger than the file or negative, block ids
 * outside the tile range, sizes around 1024, run counts around 1000, truncated records, and
 * failures that keep, blank or partly draw the picture.
 */
#include "datafiles/Verdata.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "tests/datafiles/DataFixtures.h"

namespace tess::test {
namespace {

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
// An entry's block id minus kTile is the row that gets marked, as the mark cases show, for example
// kTile + 5 marking row 5.
constexpr std::uint32_t kTile = 0x4000;

// Writes the bytes to a temporary file and parses them through a plain fopen handle. The result is
// empty when the file is too short to hold a count.
std::optional<VerdataIndex> EntriesOf(const Bytes& bytes) {
    TempDir dir;
    WriteFileBytes(dir / "v.mul", bytes);
    std::FILE* f = std::fopen((dir / "v.mul").c_str(), "rb");
    auto index = ReadVerdataEntries(f);
    std::fclose(f);
    return index;
}

// The 4-byte count and two 20-byte entries take 44 bytes, so the first record's data starts at 44
// and, being 6 bytes long, puts the second at 50.
TEST(ReadVerdataEntriesTest, ReadsCountAndEntries) {
    const auto index = EntriesOf(VerdataFile({{4, kTile + 5, Bytes(6, 0)}, {31, 12, {}}}));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->count, 2);
    EXPECT_TRUE(index->complete);
    EXPECT_EQ(index->entries, (std::vector<VerdataEntry>{{4, kTile + 5, 44, 6, 1}, {31, 12, 50, 0, 1}}));
}

// An entry cut short ends the read. The entries already read are kept and complete is false.
TEST(ReadVerdataEntriesTest, StopsAtTheEndOfTheFile) {
    Bytes b = VerdataFile({{4, kTile + 1, {}}, {4, kTile + 2, {}}});
    b[0] = 0xFF;  // count 65535: far more than the file holds
    b[1] = 0xFF;
    b.resize(b.size() - 5);  // the second entry is partial
    const auto index = EntriesOf(b);
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->complete);
    ASSERT_EQ(index->entries.size(), 1u);
    EXPECT_EQ(index->entries[0].blockId, kTile + 1);

    Bytes negative = VerdataFile({{4, kTile + 1, {}}});
    negative[3] = 0x80;  // count -2147483647: no entry is read, and the index is no whole one
    ASSERT_TRUE(EntriesOf(negative));
    EXPECT_EQ(EntriesOf(negative)->count, -2147483647);
    EXPECT_TRUE(EntriesOf(negative)->entries.empty());
    EXPECT_FALSE(EntriesOf(negative)->complete);

    EXPECT_FALSE(EntriesOf(Bytes{1, 0}));  // not even a count
}

struct MarkCase {
    const char* label;
    std::vector<VerdataItem> items;
    std::vector<std::int32_t> marks;
};

class ReadVerdataIndexTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ReadVerdataIndexTest, MarksTilesOfFileIds3And4) {
    DataFixture fx;
    fx.state.Files.VerdataPath = fx.Write("VERDATA.MUL", VerdataFile(GetParam().items));
    std::vector<std::int32_t> marks;
    EXPECT_TRUE(ReadVerdataIndex(fx.state, [&](std::int32_t row) { marks.push_back(row); }));
    EXPECT_EQ(marks, GetParam().marks);
    EXPECT_TRUE(fx.state.Files.Verdata.IsOpen());
    EXPECT_TRUE(fx.messages.messages.empty());
}

// Only block ids from kTile to kTile + 16384 are marked, both ends included; kTile - 1, kTile +
// 16385, 0xFFFFFFFF and 0 are skipped.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadVerdataIndexTest,
    ::testing::Values(MarkCase{"Empty", {}, {}},
                      MarkCase{"FileIds", {{4, kTile + 5, {}}, {3, kTile + 7, {}}, {31, 12, {}}}, {5, 7}},
                      MarkCase{"RowRange",
                               {{4, kTile - 1, {}}, {4, kTile, {}}, {3, kTile + 16384, {}}, {4, kTile + 16385, {}},
                                {3, 0xFFFFFFFFu, {}}, {4, 0, {}}},
                               {0, 16384}}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Paths are relative to the working directory, which the messages name. The callback fails the
// test if any row is marked, and the handle must stay closed.
TEST(ReadVerdataIndexTest, ReportsAFileThatCannotBeOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "VERDATA.MUL not found\n({dir}/fileloc.cfg names no path for it)"},
        {"missing/VERDATA.MUL", "VERDATA.MUL not found\n{dir}/missing/VERDATA.MUL"},
        {".", "VERDATA.MUL is not a regular file (it is a folder, a FIFO or a device)\n{dir}"}};
    const std::string here = std::filesystem::current_path().string();
    for (const auto& [path, message] : cases) {
        DataFixture fx;
        fx.state.Files.VerdataPath = path;
        EXPECT_FALSE(ReadVerdataIndex(fx.state, [](std::int32_t) { ADD_FAILURE(); }));
        EXPECT_EQ(fx.Errors(), std::vector<std::string>{InFolder(message, here)});
        EXPECT_FALSE(fx.state.Files.Verdata.IsOpen());
    }
}

// The second read must open the rewritten file rather than reuse the first index, so the new
// entry's row 100 is marked too.
TEST(ReadVerdataIndexTest, RereadSeesTheRewrittenFile) {
    DataFixture fx;
    fx.state.Files.VerdataPath = fx.Write("VERDATA.MUL", VerdataFile({{4, kTile + 5, {}}}));
    ASSERT_TRUE(ReadVerdataIndex(fx.state, nullptr));
    fx.Write("VERDATA.MUL", VerdataFile({{4, kTile + 5, {}}, {4, kTile + 100, {}}}));
    std::vector<std::int32_t> marks;
    ASSERT_TRUE(ReadVerdataIndex(fx.state, [&](std::int32_t row) { marks.push_back(row); }));
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 100}));
}

// A patched picture of tile 3, decoded in the full editor's picture box.
struct ShowCase {
    const char* label;
    std::vector<VerdataItem> items;
    std::vector<std::string> messages;
    int width, height;
    std::vector<std::tuple<int, int, std::uint32_t>> pixels;
};

class ShowVerdataPictureTest : public ::testing::TestWithParam<ShowCase> {};

// When messages are expected, the outcome must carry the last one. Otherwise a 300 by 300 result
// means Blank and any other size means Shown.
TEST_P(ShowVerdataPictureTest, ShowsTheLastArtEntryOfTheTile) {
    const ShowCase& c = GetParam();
    DataFixture fx;
    fx.OpenVerdata(VerdataFile(c.items));
    // The 4 by 4 starting picture shows that every case replaces it.
    fx.state.Picture = Bitmap(4, 4, PixelFormat::Bits24);
    const PictureOutcome outcome = ShowVerdataPicture(fx.state, 3);
    EXPECT_EQ(fx.Errors(), c.messages);
    if (!c.messages.empty())
        EXPECT_EQ(outcome, (PictureOutcome{PictureOutcome::Kind::Message, c.messages.back()}));
    else
        EXPECT_EQ(outcome.kind, c.width == 300 && c.height == 300 ? PictureOutcome::Kind::Blank : PictureOutcome::Kind::Shown);
    EXPECT_EQ(fx.state.Picture.Width(), c.width);
    EXPECT_EQ(fx.state.Picture.Height(), c.height);
    for (const auto& [x, y, colour] : c.pixels) EXPECT_EQ(fx.state.Picture.Pixel(x, y), colour) << x << "," << y;
    if (c.width == 300 && c.height == 300 && c.pixels.empty()) {
        EXPECT_EQ(fx.state.Picture, Bitmap::Blank());
    }
}

// 0x7C00 is the value these tests read back as kRed.
Bytes Red(int w, int h) { return SolidArtRecord(w, h, 0x7C00); }

// A record of two lines: line 0 one red pixel, line 1 a run of `count` values (its pixels follow).
Bytes SecondLineRun(int skip, int count) {
    // The pixel loop stops at 1100 words, so even a huge count builds a record of bounded size.
    Bytes b = Words({255, 0, 4, 2, 0, 5}) + Words({0, 1, 0x7C00, 0, 0}) + Words({skip, count});
    for (int i = 0; i < count && i < 1100; ++i) b = b + Words({0x001F});
    return b + Words({0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Records, ShowVerdataPictureTest,
    ::testing::Values(
        ShowCase{"LastEntryWins",
                 {{4, kTile + 3, Red(2, 2)}, {4, kTile + 4, Red(9, 9)}, {4, kTile + 3, SolidArtRecord(3, 1, 0x001F)}},
                 {}, 3, 1, {{0, 0, kBlue}}},
        ShowCase{"HeaderNotTested", {{4, kTile + 3, ArtRecord(0, 2, 1, {{ArtRun{0, {0x7C00, 0x7C00}}}})}}, {}, 2, 1,
                 {{1, 0, kRed}}},
        ShowCase{"Width1024", {{4, kTile + 3, ArtRecord(255, 1024, 1, {{ArtRun{299, {0x7C00}}}})}}, {}, 1024, 1,
                 {{299, 0, kRed}, {300, 0, kWhite}}},
        ShowCase{"Width1025", {{4, kTile + 3, Red(1025, 1)}}, {"illegal file size"}, 300, 300, {}},
        ShowCase{"Height1025", {{4, kTile + 3, ArtRecord(255, 1, 1025, {})}}, {"illegal file size"}, 300, 300, {}},
        ShowCase{"Count1000", {{4, kTile + 3, SecondLineRun(0, 1000)}}, {}, 4, 2, {{0, 1, kBlue}, {3, 1, kBlue}}},
        // Stopped at once: line 0 stays drawn, the picture is not cut.
        ShowCase{"Count1001", {{4, kTile + 3, SecondLineRun(0, 1001)}}, {"illegal file size"}, 300, 300,
                 {{0, 0, kRed}, {0, 1, kWhite}}},
        ShowCase{"Skip1001", {{4, kTile + 3, SecondLineRun(1001, 1)}}, {"illegal file size"}, 300, 300, {{0, 0, kRed}}},
        ShowCase{"OnlyFileId3", {{3, kTile + 3, {}}, {4, kTile + 2, Red(2, 2)}}, {}, 300, 300, {}},
        ShowCase{"Truncated", {{4, kTile + 3, Words({255, 0, 4, 1, 0, 0, 3, 0x7C00})}}, {"illegal file size"}, 300, 300,
                 {}},
        ShowCase{"SizeMissing", {{4, kTile + 3, Words({255, 0, 4})}}, {"illegal file size"}, 300, 300, {}},
        ShowCase{"NegativeHeight", {{4, kTile + 3, Words({255, 0, 5, -3})}}, {}, 5, 0, {}},
        ShowCase{"NoLowerBound", {{4, kTile + 3, ArtRecord(255, 0, 1, {{}})}}, {}, 0, 1, {}},
        ShowCase{"LineRunsOnOverItself", {{4, kTile + 3, EndlessLinesRecord(10, 2, 4096)}}, {"illegal file size"}, 300, 300,
                 {}}),
    [](const auto& tc) { return std::string(tc.param.label); });

// The raw value 0x7FFF is stored unchanged in the picture, yet reads back as kWhite.
TEST(ShowVerdataPictureTest, WhiteIsHandedOnAs248AndStoredAsTheSamePixel) {
    DataFixture fx;
    fx.OpenVerdata(VerdataFile({{4, kTile, SolidArtRecord(1, 1, 0x7FFF)}}));
    ShowVerdataPicture(fx.state, 0);
    EXPECT_EQ(fx.state.Picture.Raw()[0], 0x7FFFu);
    EXPECT_EQ(fx.state.Picture.Pixel(0, 0), kWhite);
}

// Byte 12 is the low byte of entry 0's offset, which follows the 4-byte count and the entry's file
// id and block id.
TEST(ShowVerdataPictureTest, RecordOffsetPastTheEndIsIllegal) {
    DataFixture fx;
    Bytes b = VerdataFile({{4, kTile, {}}});
    b[12] = 0xFF;  // entry 0's offset becomes 255: beyond the 24-byte file
    fx.OpenVerdata(b);
    ShowVerdataPicture(fx.state, 0);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"illegal file size"});
}

// With no VERDATA.MUL open, the picture becomes Bitmap::Blank and no message is given.
TEST(ShowVerdataPictureTest, ClosedFileShowsBlank) {
    DataFixture fx;
    fx.state.Picture = Bitmap(4, 4, PixelFormat::Bits15);
    EXPECT_EQ(ShowVerdataPicture(fx.state, 0).kind, PictureOutcome::Kind::Blank);
    EXPECT_EQ(fx.state.Picture, Bitmap::Blank());
    EXPECT_TRUE(fx.messages.messages.empty());
}

// In frame mode, tile 1 is a valid 2 by 1 picture, tile 2 is too wide, and tile 3 fails in its
// second line.
class VerdataFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.OpenVerdata(VerdataFile({{4, kTile + 1, ArtRecord(255, 2, 1, {{ArtRun{1, {0x001F}}}})},
                                    {4, kTile + 2, Red(1025, 1)},
                                    {4, kTile + 3, SecondLineRun(0, 1001)}}));
        fx.EnterFrameMode();
    }
    void Show(std::int32_t tile) { ShowVerdataPicture(fx.state, tile); }

    DataFixture fx;
};

TEST_F(VerdataFrameTest, DrawsTheFrameAndLeavesThePictureBox) {
    Show(1);
    EXPECT_EQ(fx.state.FrameBitmap.Width(), 60);
    EXPECT_EQ(fx.state.FrameBitmap.Height(), 100);
    EXPECT_EQ(fx.state.FrameBitmap.Pixel(1, 0), kBlue);
    EXPECT_EQ(fx.state.FrameBitmap.Pixel(1, 1), kWhite);
    EXPECT_EQ(fx.state.Picture, fx.boxPicture);
}

// A size failure and a tile with no entry both leave the frame as it was. Only the size failure
// reports an error; the missing entry is silent.
TEST_F(VerdataFrameTest, SizeFailureKeepsThePreviousFrame) {
    Show(2);
    EXPECT_EQ(fx.state.FrameBitmap, fx.previousFrame);
    Show(5);  // no entry
    EXPECT_EQ(fx.state.FrameBitmap, fx.previousFrame);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"illegal file size"});
}

TEST_F(VerdataFrameTest, RunFailureLeavesTheUncutDrawing) {
    Show(3);
    EXPECT_EQ(fx.state.FrameBitmap.Width(), 300);
    EXPECT_EQ(fx.state.FrameBitmap.Pixel(0, 0), kRed);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"illegal file size"});
    EXPECT_EQ(fx.state.Picture, fx.boxPicture);
}

// With kStaticOnlyRules the decode goes to the picture box even in frame mode, and the frame stays
// untouched.
TEST_F(VerdataFrameTest, StaticOnlyRulesAlwaysDrawThePictureBox) {
    fx.state.rules = kStaticOnlyRules;
    Show(1);
    EXPECT_EQ(fx.state.FrameBitmap, fx.previousFrame);
    EXPECT_EQ(fx.state.Picture.Width(), 2);
    EXPECT_EQ(fx.state.Picture.Pixel(1, 0), kBlue);
}

}  // namespace
}  // namespace tess::test
