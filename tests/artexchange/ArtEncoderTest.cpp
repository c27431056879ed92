/*
 * Tests the static art encoder byte for byte, the pictures it refuses, its error texts, a round
 * trip through the art decoder, and SaveArtAsDat driven by scripted dialogs and by file operations
 * that can be made to fail. As the expected bytes show, a record is the header 0xFF 0 0 0, a
 * 16-bit width and height, and one 16-bit line start per line, counted in words from the first
 * line's data. Each line is then a series of runs (skip, count, 15-bit pixels) closed by a 0, 0
 * marker. White and black pixels are skipped. EncodeStaticArtRecord converts its picture to 24
 * bits in place and replaces its output, leaving the output empty when it refuses.
 */
#include "artexchange/ArtEncoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "platform/Dialogs.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kGreen = Rgb(0, 255, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
constexpr std::uint32_t kOdd = Rgb(200, 100, 50);  // Pixel16 25<<10 | 12<<5 | 6 = 0x6586

// Builds a picture row by row from colour lists; a row shorter than the width leaves its other
// pixels as the Bitmap constructor set them.
Bitmap Picture(int width, std::initializer_list<std::initializer_list<std::uint32_t>> rows,
               PixelFormat format = PixelFormat::Bits24) {
    Bitmap b(width, static_cast<int>(rows.size()), format);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (std::uint32_t c : row) b.SetPixel(x++, y, c);
        ++y;
    }
    return b;
}

// Sets every pixel through Raw() in one pass.
Bitmap Filled(int width, int height, std::uint32_t colour) {
    Bitmap b(width, height, PixelFormat::Bits24);
    for (auto& p : b.Raw()) p = colour;
    return b;
}


template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& p) {
    return p.param.name;
}

struct EncodeCase {
    const char* name;
    Bitmap picture;
    Bytes expected;
};

// Lets gtest print a case by its name instead of the bytes of its Bitmap.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeRecord : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeRecord, GivesExactBytes) {
    // The picture is copied because the encoder takes it by reference and converts it.
    Bitmap picture = GetParam().picture;
    // The starting 0xAA byte shows that the encoder replaces the vector's contents rather than
    // appending to them.
    Bytes out{0xAA};
    EXPECT_EQ(EncodeStaticArtRecord(picture, out), EncodeError::None);
    EXPECT_EQ(out, GetParam().expected);
    EXPECT_EQ(picture.Format(), PixelFormat::Bits24);  // converted in place, stays converted
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeRecord,
    testing::Values(
        EncodeCase{"WorkedExample",
                   Picture(3, {{kWhite, kRed, kRed}, {kBlack, kBlack, kBlack}}),
                   {0xFF, 0, 0, 0, 3, 0, 2, 0,       // header 255, width 3, height 2
                    0, 0, 6, 0,                      // lineStart 0, 6
                    1, 0, 2, 0, 0x00, 0x7C, 0x00, 0x7C,  // skip 1, count 2, red, red
                    0, 0, 0, 0,                      // end of line 0
                    0, 0, 0, 0}},                    // end of line 1
        EncodeCase{"AllTransparentLinesAreMarkersOnly",
                   Picture(4, {{kWhite, kBlack, kWhite, kBlack}, {kBlack, kBlack, kBlack, kBlack}, {}}),
                   {0xFF, 0, 0, 0, 4, 0, 3, 0, 0, 0, 2, 0, 4, 0,  // 8 + 6 * 3 bytes
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        EncodeCase{"NearBlackAndNearWhiteAreOpaque",
                   Picture(2, {{Rgb(0, 0, 7), Rgb(255, 255, 254)}}),
                   {0xFF, 0, 0, 0, 2, 0, 1, 0, 0, 0,
                    0, 0, 2, 0, 0x00, 0x00, 0xFF, 0x7F,  // pixels 0 and 32767
                    0, 0, 0, 0}},
        EncodeCase{"LineEndingTransparentVersusOpaque",
                   Picture(4, {{kGreen, kWhite, kBlue, kBlack}, {kWhite, kBlack, kOdd, kRed}}),
                   {0xFF, 0, 0, 0, 4, 0, 2, 0,
                    0, 0, 8, 0,                          // line 1 after 3 + 3 + 2 words
                    0, 0, 1, 0, 0xE0, 0x03,              // green
                    1, 0, 1, 0, 0x1F, 0x00,              // one skipped, blue
                    0, 0, 0, 0,                          // trailing transparency not recorded
                    2, 0, 2, 0, 0x86, 0x65, 0x00, 0x7C,  // two skipped, (200,100,50), red
                    0, 0, 0, 0}},
        EncodeCase{"WidthZeroGivesOneMarkerPerLine",
                   Bitmap(0, 2, PixelFormat::Bits24),
                   {0xFF, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        EncodeCase{"FifteenBitWhiteWidensToTransparent",
                   Picture(3, {{kWhite, kRed, kWhite}}, PixelFormat::Bits15),
                   {0xFF, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x7C, 0, 0, 0, 0}}),
    CaseName<EncodeCase>);

struct RefusalCase {
    const char* name;
    Bitmap picture;
    EncodeError expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class EncodeLimits : public testing::TestWithParam<RefusalCase> {};

// A fully opaque line of width w takes w + 4 words (header, pixels, marker), so
// the second of two lines starts at w + 4: the readers reach at most 32767.
TEST_P(EncodeLimits, RefusesOnlyWhatCannotBeReadBack) {
    Bitmap picture = GetParam().picture;
    Bytes out{0xAA};
    EXPECT_EQ(EncodeStaticArtRecord(picture, out), GetParam().expected);
    // A refused picture leaves the output empty, with the 0xAA gone too.
    if (GetParam().expected != EncodeError::None) {
        EXPECT_TRUE(out.empty());
    }
}

// Red at even x; the odd columns keep the pixels the constructor gave them.
Bitmap Alternating(int side) {
    Bitmap b(side, side, PixelFormat::Bits24);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; x += 2) b.SetPixel(x, y, kRed);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeLimits,
    testing::Values(RefusalCase{"NoLines", Bitmap(5, 0, PixelFormat::Bits24), EncodeError::NoLines},
                    RefusalCase{"LastLineAt32767", Filled(32763, 2, kRed), EncodeError::None},
                    RefusalCase{"LastLineAt32768", Filled(32764, 2, kRed), EncodeError::TooLarge},
                    RefusalCase{"WidestReadable", Filled(32767, 1, kRed), EncodeError::None},
                    RefusalCase{"WidthBeyond16Bits", Filled(32768, 1, kRed), EncodeError::TooLarge},
                    RefusalCase{"Alternating400", Alternating(400), EncodeError::TooLarge},
                    RefusalCase{"Alternating100", Alternating(100), EncodeError::None}),
    CaseName<RefusalCase>);

TEST(EncodeLimits, LastLineStartIsWrittenAtTheThreshold) {
    Bitmap picture = Filled(32763, 2, kRed);
    Bytes out;
    ASSERT_EQ(EncodeStaticArtRecord(picture, out), EncodeError::None);
    EXPECT_EQ(out[10] | out[11] << 8, 32767);
    EXPECT_EQ(out.size(), 8u + 2 * 2 + 4 * 4 + 2 * 2 * 32763u);
}

TEST(EncodeErrorMessage, NamesTheReasonAndThatNothingWasWritten) {
    EXPECT_EQ(EncodeErrorMessage(EncodeError::NoLines), "the picture has no lines; nothing was written");
    EXPECT_NE(EncodeErrorMessage(EncodeError::TooLarge).find("nothing was written"), std::string::npos);
}

// The picture drawn back from the encoded record by the art decoder is the encoded
// picture at 15 bits per pixel, the skipped gaps showing the white background.
TEST(EncodeRoundTrip, DecoderDrawsTheSamePixels) {
    // A linear congruential sequence gives repeatable colours. About a third of the pixels become
    // white and are skipped, and black is replaced by red so no other pixel turns transparent.
    Bitmap original(37, 23, PixelFormat::Bits24);
    std::uint32_t seed = 12345;
    for (int y = 0; y < original.Height(); ++y) {
        for (int x = 0; x < original.Width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t colour = (seed >> 8) & 0xFFFFFF;
            original.SetPixel(x, y, (seed >> 4) % 3 == 0 ? kWhite : (colour == kBlack ? kRed : colour));
        }
    }
    Bytes record;
    ASSERT_EQ(EncodeStaticArtRecord(original, record), EncodeError::None);

    TempDir dir;
    // ART.MUL holds just this record, so offset 0 points at it.
    WriteFileBytes(dir / "ART.MUL", record);
    RecordingMessages messages;
    ProgramState state(messages);
    ASSERT_TRUE(state.Files.Art.Open((dir / "ART.MUL").c_str(), "rb"));
    state.ArtOffset = 0;
    state.ArtOffsetValid = true;
    ShowArtPicture(state);

    Bitmap expected = original;
    // The decoder draws 15-bit pixels, so it should give back the original reduced to 15 bits.
    expected.SetFormat(PixelFormat::Bits15);
    EXPECT_FALSE(state.NoPicture);
    EXPECT_EQ(state.Picture, expected);
    EXPECT_TRUE(messages.messages.empty());
}

class SaveArtAsDatTest : public testing::Test {
protected:
    // PatchPending, PatchSourcePath and the bmp save settings are set so tests can see which of
    // them SaveArtAsDat changes and that the dialog settings come back afterwards.
    SaveArtAsDatTest() : state(messages) {
        state.Picture = Picture(3, {{kWhite, kRed, kRed}, {kBlack, kBlack, kBlack}});
        state.PatchPending = true;
        state.PatchSourcePath = "earlier.dat";
        dialogs.SaveDialog = {"bmp", "mine.bmp", "bitmap|*.bmp"};
    }

    void ExpectDialogSettingsRestored() const {
        EXPECT_EQ(dialogs.SaveDialog, (SaveDialogSettings{"bmp", "mine.bmp", "bitmap|*.bmp"}));
    }
    void ExpectOneError(const std::string& text) const {
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0], (RecordedMessage{RecordedMessage::Kind::Box, text, "ERROR"}));
    }

    TempDir dir;
    RecordingMessages messages;
    ProgramState state;
    ScriptedDialogs dialogs;
    FaultyFileOps ops;
};

TEST_F(SaveArtAsDatTest, BlankSizedPictureDoesNothing) {
    // A blank picture returns Cancelled before any dialog and leaves the patch state alone. Its
    // format stays Bits15, so it was not converted.
    state.Picture = Bitmap::Blank();
    dialogs.saveAnswer = dir / "tile.dat";
    EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Cancelled);
    EXPECT_TRUE(dialogs.seenSave.empty());
    EXPECT_FALSE(FileExists(dir / "tile.dat"));
    EXPECT_EQ(state.Picture.Format(), PixelFormat::Bits15);
    EXPECT_TRUE(state.PatchPending);
}

TEST_F(SaveArtAsDatTest, CancelRestoresTheDialogAndKeepsThePatchState) {
    // With no saveAnswer the dialog is cancelled. It was shown with the dat settings, nothing was
    // opened, and the earlier patch state stands.
    EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Cancelled);
    EXPECT_EQ(dialogs.seenSave, (std::vector<SaveDialogSettings>{{"dat", "tile.dat", "dat-file|*.dat"}}));
    ExpectDialogSettingsRestored();
    EXPECT_TRUE(state.PatchPending);
    EXPECT_EQ(state.PatchSourcePath, "earlier.dat");
    EXPECT_EQ(ops.Calls(FileOp::Open), 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SaveArtAsDatTest, WritesTheRecordAndMakesItThePendingPatch) {
    WriteFileBytes(dir / "tile.dat", Bytes(100, 0x55));  // an earlier file is overwritten whole
    state.PatchPending = false;
    dialogs.saveAnswer = dir / "tile.dat";
    // Saving makes the written file the pending patch source.
    EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Saved);

    // A fresh copy is encoded for the expected bytes because the save already converted
    // state.Picture.
    Bitmap copy = Picture(3, {{kWhite, kRed, kRed}, {kBlack, kBlack, kBlack}});
    Bytes expected;
    ASSERT_EQ(EncodeStaticArtRecord(copy, expected), EncodeError::None);
    EXPECT_EQ(ReadFileBytes(dir / "tile.dat"), expected);
    EXPECT_TRUE(state.PatchPending);
    EXPECT_EQ(state.PatchSourcePath, dir / "tile.dat");
    ExpectDialogSettingsRestored();
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SaveArtAsDatTest, CannotCreateClearsPendingAndRestores) {
    // A path in a missing folder cannot be created. The pending flag clears, but the old source
    // path stays.
    dialogs.saveAnswer = dir / "missing-folder/tile.dat";
    EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Failed);
    ExpectOneError("cannot create file");
    EXPECT_FALSE(state.PatchPending);
    EXPECT_EQ(state.PatchSourcePath, "earlier.dat");
    ExpectDialogSettingsRestored();
}

TEST_F(SaveArtAsDatTest, RefusedPictureLeavesTheChosenFileUntouched) {
    // The encoder refuses a zero-height picture, and the chosen file keeps its three bytes.
    state.Picture = Bitmap(4, 0, PixelFormat::Bits24);
    WriteFileBytes(dir / "tile.dat", Bytes{1, 2, 3});
    dialogs.saveAnswer = dir / "tile.dat";
    EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Failed);
    ExpectOneError(EncodeErrorMessage(EncodeError::NoLines));
    EXPECT_EQ(ReadFileBytes(dir / "tile.dat"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(state.PatchPending);
    ExpectDialogSettingsRestored();
}

TEST_F(SaveArtAsDatTest, FailedWriteOrCloseRemovesThePartialFile) {
    for (FileOp op : {FileOp::Write, FileOp::Close}) {
        SCOPED_TRACE(FileOpName(op));
        messages.messages.clear();
        state.PatchPending = true;
        // FailAt makes the next call of op fail, counted from the calls made so far, so each loop
        // pass injects exactly one fault. The partly written file must be gone afterwards.
        ops.FailAt(op, ops.Calls(op) + 1, false);
        dialogs.saveAnswer = dir / "tile.dat";
        EXPECT_EQ(SaveArtAsDat(state, dialogs, ops), DatSaveOutcome::Failed);
        ExpectOneError("cannot write file; nothing was saved");
        EXPECT_FALSE(FileExists(dir / "tile.dat"));
        EXPECT_FALSE(state.PatchPending);
        ExpectDialogSettingsRestored();
    }
}

}  // namespace
}  // namespace tess
