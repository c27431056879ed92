/*
 * Tests reading BMP files into Bitmaps, the open, save, copy and paste picture commands on
 * ProgramState, and the Qt clipboard. BMP files are built byte by byte with the BmpFields support
 * helpers, so each header field and pixel layout is under the test's control. Commands report
 * through RecordingMessages and take their file names from ScriptedDialogs. Each command test
 * checks both the picture left in state and the exact messages raised.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "artexchange/PictureCommands.h"
#include "datafiles/ProgramState.h"
#include "platform/QtBmpReader.h"
#include "platform/QtClipboard.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

using Kind = RecordedMessage::Kind;

constexpr std::uint32_t kRgb = kNone;              // BI_RGB
constexpr std::uint32_t kBitfields = kBitFields;  // BI_BITFIELDS
constexpr std::array<std::uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks565{0xF800, 0x07E0, 0x001F};

// A BMP file: file header (14 bytes), BITMAPINFOHEADER (40), the three colour masks
// for BI_BITFIELDS, then the rows bottom-up, each padded to a multiple of 4 bytes.
// `pixel` gives the stored value: a 16-bit word, or 0xRRGGBB for 24 bits.
Bytes MakeBmp(int width, int height, int bits, std::uint32_t compression, const std::array<std::uint32_t, 3>& masks,
              const std::function<std::uint32_t(int, int)>& pixel) {
    // 40 is the BITMAPINFOHEADER size. Masks are stored only for BI_BITFIELDS, and each pixel
    // takes bits / 8 bytes.
    BmpFields s = BmpFields::Of(40, width, height, bits, compression);
    if (compression == kBitfields) s.masks.assign(masks.begin(), masks.end());
    s.pixels = PaddedRows(height, false, [&](Bytes& out, int y) {
        for (int x = 0; x < width; ++x) Put(out, pixel(x, y), bits / 8);
    });
    // imageSize is set to the length of the padded pixel data.
    s.imageSize = static_cast<std::uint32_t>(s.pixels.size());
    return s.Build();
}

// 3 x 2: rows of 6 (16-bit) or 9 (24-bit) bytes, so both need padding.
constexpr std::array<std::array<std::uint32_t, 3>, 2> kWords{{{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x1234}}};
constexpr std::array<std::array<std::uint32_t, 3>, 2> kColours{
    {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x070707, 0xC86432}}};  // stored 0xRRGGBB

// Both tables are indexed by row, then column.
std::uint32_t Word(int x, int y) { return kWords[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; }
std::uint32_t FileColour(int x, int y) { return kColours[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; }

// The raw 555 words are stored unchanged, so a 16-bit 555 file should load to exactly these words.
Bitmap Expected15() {
    Bitmap b(3, 2, PixelFormat::Bits15);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) b.Raw()[static_cast<std::size_t>(y * 3 + x)] = Word(x, y);
    return b;
}

Bitmap Expected24() {
    Bitmap b(3, 2, PixelFormat::Bits24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t c = FileColour(x, y);
            // Splits 0xRRGGBB into its three channels for Rgb.
            b.SetPixel(x, y, Rgb(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        }
    return b;
}

Bitmap Filled(int width, int height, PixelFormat format, std::uint32_t colour) {
    Bitmap b(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetPixel(x, y, colour);
    return b;
}

// biBitCount sits at byte 28, which is the 14-byte file header plus 14 bytes into the info header.
// It is read little-endian, and a file too short to hold it gives 0.
std::uint32_t BitCountOf(const Bytes& bmp) { return bmp.size() < 30 ? 0 : bmp[28] | (bmp[29] << 8); }

// The loaded format follows the file's bit count and masks, not its extension. Both 555 layouts
// give Bits15, and 24-bit data gives Bits24 even under a .png name.
TEST(LoadBmpFileTest, KeepsTheFilesOwnFormatWhateverTheName) {
    struct Case {
        const char* name;
        Bytes file;
        Bitmap expected;
    };
    const std::vector<Case> cases{
        {"rgb555.bmp", MakeBmp(3, 2, 16, kRgb, {}, Word), Expected15()},
        {"bitfields555.bmp", MakeBmp(3, 2, 16, kBitfields, kMasks555, Word), Expected15()},
        {"true-colour.bmp", MakeBmp(3, 2, 24, kRgb, {}, FileColour), Expected24()},
        {"a-bitmap-really.png", MakeBmp(3, 2, 24, kRgb, {}, FileColour), Expected24()},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / c.name, c.file);
        const BmpLoadResult loaded = LoadBmpFile(dir / c.name);
        ASSERT_TRUE(loaded.bitmap) << loaded.error;
        EXPECT_EQ(*loaded.bitmap, c.expected);
    }
}

// A 565 layout has no Bits15 form, so it loads as Bits24.
TEST(LoadBmpFileTest, SixteenBitsOtherThan555AreWidenedTo24) {
    TempDir dir;
    WriteFileBytes(dir / "rgb565.bmp", MakeBmp(3, 2, 16, kBitfields, kMasks565, Word));
    const BmpLoadResult loaded = LoadBmpFile(dir / "rgb565.bmp");
    ASSERT_TRUE(loaded.bitmap) << loaded.error;
    EXPECT_EQ(loaded.bitmap->Format(), PixelFormat::Bits24);
    EXPECT_EQ(loaded.bitmap->Width(), 3);
}

// A real PNG under a .bmp name and a file with only the BM signature fail with the same platform
// text; a missing file's message names its path.
TEST(LoadBmpFileTest, ReportsThePlatformsTexts) {
    TempDir dir;
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(QString::fromStdString(dir / "picture.bmp"), "PNG"));
    WriteFileBytes(dir / "notes.bmp", Bytes{'B', 'M', 'h', 'e', 'l', 'l', 'o'});

    const std::vector<std::pair<std::string, std::string>> cases{
        {dir / "picture.bmp", "Bitmap image is not valid"},
        {dir / "notes.bmp", "Bitmap image is not valid"},
        {dir / "missing.bmp", "Cannot open file " + (dir / "missing.bmp")},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        const BmpLoadResult loaded = LoadBmpFile(path);
        EXPECT_FALSE(loaded.bitmap);
        EXPECT_EQ(loaded.error, error);
    }
}

class PictureCommandsTest : public testing::Test {
protected:
    RecordingMessages messages;
    ProgramState state{messages};
    ScriptedDialogs dialogs;
    TempDir dir;
};

// Each case first shows a 44 x 44 picture, so a refusal is seen to replace it with the blank
// picture rather than keep it.
TEST_F(PictureCommandsTest, OpenPictureAcceptsUpTo400PixelsEachWay) {
    struct Case {
        int width, height;
        bool accepted;
    };
    for (const Case c : {Case{400, 400, true}, Case{401, 10, false}, Case{10, 401, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        messages.messages.clear();
        state.Picture = Filled(44, 44, PixelFormat::Bits15, Rgb(0, 0, 248));
        const std::string path = dir / "big.bmp";
        WriteFileBytes(path, MakeBmp(c.width, c.height, 24, kRgb, {}, [](int, int) { return 0xC86432u; }));
        dialogs.openAnswer = path;

        OpenPicture(state, dialogs);

        if (c.accepted) {
            EXPECT_EQ(state.Picture, Filled(c.width, c.height, PixelFormat::Bits24, Rgb(0xC8, 0x64, 0x32)));
            EXPECT_TRUE(messages.messages.empty());
        } else {
            EXPECT_EQ(state.Picture, Bitmap::Blank());
            EXPECT_EQ(messages.messages,
                      (std::vector<RecordedMessage>{{Kind::Box, "Bitmap is too big to convert", "ERROR"}}));
        }
    }
}

TEST_F(PictureCommandsTest, OpenPictureRefusesABitmapThatLiesAboutItsSize) {
    const auto pixel = [](int, int) { return 0xC86432u; };
    // A 100 x 100 24-bit file has 300-byte rows that need no padding, giving 30000 pixel bytes
    // after the 54-byte headers. Cut to 2000 bytes, it fails in the reader and the shown picture
    // stays.
    Bytes cut = MakeBmp(100, 100, 24, kRgb, {}, pixel);
    cut.resize(2000);  // of 30054
    Bytes huge = MakeBmp(4, 4, 24, kRgb, {}, pixel);
    // Width and height are stored little-endian at bytes 18 and 22. Setting their low two bytes to
    // 0x88, 0x13 declares 5000 for each. The size refusal (a box and the blank picture) comes
    // instead of the reader's platform error.
    huge[18] = huge[22] = 0x88;  // 5000 x 5000 (0x1388) declared in a file of 118 bytes
    huge[19] = huge[23] = 0x13;
    struct Case {
        const char* label;
        Bytes file;
        RecordedMessage message;
        bool blank;  // the blank picture replaces the shown one
    };
    const std::vector<Case> cases{
        {"pixels cut short", cut, {Kind::Platform, "Bitmap image is not valid", ""}, false},
        {"5000 x 5000 declared", huge, {Kind::Box, "Bitmap is too big to convert", "ERROR"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages.messages.clear();
        const Bitmap shown = Filled(44, 44, PixelFormat::Bits15, Rgb(0, 0, 248));
        state.Picture = shown;
        WriteFileBytes(dir / "lies.bmp", c.file);

        EXPECT_FALSE(LoadPicture(state, dir / "lies.bmp"));

        EXPECT_EQ(messages.messages, std::vector<RecordedMessage>{c.message});
        EXPECT_EQ(state.Picture, c.blank ? Bitmap::Blank() : shown);
    }
}

TEST_F(PictureCommandsTest, OpenPictureCancelledOrUnreadableKeepsThePicture) {
    const Bitmap shown = Filled(44, 44, PixelFormat::Bits15, Rgb(0, 0, 248));
    state.Picture = shown;

    // With no openAnswer the dialog runs once, and nothing is reported or changed.
    OpenPicture(state, dialogs);  // cancelled
    EXPECT_EQ(dialogs.openRuns, 1);
    EXPECT_TRUE(messages.messages.empty());

    dialogs.openAnswer = dir / "missing.bmp";
    OpenPicture(state, dialogs);
    EXPECT_EQ(messages.messages,
              (std::vector<RecordedMessage>{{Kind::Platform, "Cannot open file " + (dir / "missing.bmp"), ""}}));
    EXPECT_EQ(state.Picture, shown);
}

TEST_F(PictureCommandsTest, SaveAsDoesNothingForTheBlankPictureOrACancel) {
    dialogs.saveAnswer = dir / "tile.bmp";
    FileSaveAs(state, dialogs);  // the blank picture: not even the dialog
    EXPECT_TRUE(dialogs.seenSave.empty());

    state.Picture = Filled(300, 300, PixelFormat::Bits24, Rgb(1, 2, 3));  // a loaded bitmap of that size too
    FileSaveAs(state, dialogs);
    EXPECT_TRUE(dialogs.seenSave.empty());

    state.Picture = Filled(20, 30, PixelFormat::Bits15, Rgb(0, 0, 248));
    // With the answer reset the dialog is shown once and cancelled, so no file is written and no
    // message is raised.
    dialogs.saveAnswer.reset();
    FileSaveAs(state, dialogs);
    EXPECT_EQ(dialogs.seenSave.size(), 1u);
    EXPECT_FALSE(FileExists(dir / "tile.bmp"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PictureCommandsTest, SaveAsWritesThePictureInItsCurrentFormat) {
    Bitmap tile(3, 2, PixelFormat::Bits15);
    tile.SetPixel(1, 0, Rgb(255, 0, 0));
    tile.SetPixel(2, 1, Rgb(8, 16, 248));

    // Right after a tile is drawn the picture is 15 bits per pixel.
    state.Picture = tile;
    dialogs.saveAnswer = dir / "shown.bmp";
    FileSaveAs(state, dialogs);
    EXPECT_EQ(BitCountOf(ReadFileBytes(dir / "shown.bmp")), 16u);
    // A first save shows default dialog settings.
    EXPECT_EQ(dialogs.seenSave.at(0), SaveDialogSettings{});

    // An encode leaves it at 24.
    std::vector<std::uint8_t> record;
    // Encoding converts state.Picture to Bits24 in place, so the next save writes 24 bits per
    // pixel.
    ASSERT_EQ(EncodeStaticArtRecord(state.Picture, record), EncodeError::None);
    dialogs.saveAnswer = dir / "encoded.bmp";
    FileSaveAs(state, dialogs);
    EXPECT_EQ(BitCountOf(ReadFileBytes(dir / "encoded.bmp")), 24u);

    // Both read back as the picture they were.
    const BmpLoadResult shown = LoadBmpFile(dir / "shown.bmp");
    const BmpLoadResult encoded = LoadBmpFile(dir / "encoded.bmp");
    ASSERT_TRUE(shown.bitmap && encoded.bitmap);
    EXPECT_EQ(*shown.bitmap, tile);
    EXPECT_EQ(*encoded.bitmap, state.Picture);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PictureCommandsTest, SaveAsReportsAFileThatCannotBeCreated) {
    state.Picture = Filled(20, 30, PixelFormat::Bits15, Rgb(0, 0, 248));
    const std::string path = dir / "no-such-folder/tile.bmp";
    dialogs.saveAnswer = path;
    FileSaveAs(state, dialogs);
    // The failed create is reported as a Platform message naming the path, not as a box.
    EXPECT_EQ(messages.messages, (std::vector<RecordedMessage>{{Kind::Platform, "Cannot create file " + path, ""}}));
}

TEST_F(PictureCommandsTest, PasteTakesTheClipboardBitmapAtAnySize) {
    FakeClipboard clipboard;
    const Bitmap shown = Filled(44, 44, PixelFormat::Bits15, Rgb(0, 0, 248));
    state.Picture = shown;
    // An empty fake clipboard leaves the picture as it was.
    PastePicture(state, clipboard);
    EXPECT_EQ(state.Picture, shown);

    // 500 pixels wide is accepted, past the 400 limit that OpenPicture applies.
    clipboard.content = Filled(500, 20, PixelFormat::Bits24, Rgb(9, 9, 9));
    PastePicture(state, clipboard);
    EXPECT_EQ(state.Picture, *clipboard.content);
}

TEST_F(PictureCommandsTest, CopyPutsThePictureOnTheClipboard) {
    FakeClipboard clipboard;
    clipboard.content = Filled(5, 5, PixelFormat::Bits24, Rgb(9, 9, 9));
    state.Picture = Filled(44, 30, PixelFormat::Bits15, Rgb(0, 0, 248));
    // Copying replaces whatever the clipboard held.
    CopyPictureToClipboard(state, clipboard);
    EXPECT_EQ(clipboard.content, state.Picture);
}

TEST(QtClipboardTest, BitmapsComeBackInTheirOwnFormat) {
    // Uses the real system clipboard; each format must come back unchanged rather than widened.
    QtClipboard clipboard;
    for (const Bitmap& b : {Expected15(), Expected24()}) {
        clipboard.SetBitmap(b);
        EXPECT_TRUE(clipboard.HasBitmap());
        EXPECT_EQ(clipboard.GetBitmap(), b);
    }
}

}  // namespace
}  // namespace tess
