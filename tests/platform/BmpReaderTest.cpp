// Bitmap files built field by field in each case, read as "open .BMP" reads them:
// every header variant and bit depth decodes to its picture, and a file that lies
// about its size (cut short, a declared size beyond the file, a huge picture) is refused.

#include "platform/QtBmpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/BmpFixture.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

using Picture = std::vector<std::vector<std::uint32_t>>;  // rows top first, colours 0xRRGGBB

// 3 x 2, six colours.
const Picture kSix{{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xC86432}};
// 10 x 2 in two colours: rows of 10 bits, so a 1-bit row needs its padding.
const Picture kTwo{
    {0x102030, 0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0, 0xF0E0D0, 0x102030, 0xF0E0D0, 0x102030, 0x102030},
    {0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0, 0x102030, 0xF0E0D0, 0xF0E0D0, 0xF0E0D0, 0x102030, 0xF0E0D0}};

// Width reads the first row, so every Picture here has at least one row and all its rows have the
// same length.
int Width(const Picture& p) { return static_cast<int>(p.front().size()); }
int Height(const Picture& p) { return static_cast<int>(p.size()); }

// Colours are numbered in order of first appearance, top row first: kTwo gives 0x102030 index 0
// and 0xF0E0D0 index 1.
std::vector<std::uint32_t> PaletteOf(const Picture& p) {
    std::vector<std::uint32_t> palette;
    for (const auto& row : p)
        for (const std::uint32_t c : row)
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    return palette;
}

std::uint32_t IndexOf(const std::vector<std::uint32_t>& palette, std::uint32_t c) {
    // Returns the palette's size for a missing colour; each colour passed here comes from
    // PaletteOf of the same picture, so it is found.
    return static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
}

BmpFields TrueColour(const Picture& p, int bits, std::uint32_t infoSize = 40, bool topDown = false) {
    // A negative height marks a file whose rows are stored top first.
    BmpFields s = BmpFields::Of(infoSize, Width(p), topDown ? -Height(p) : Height(p), bits);
    s.pixels = PaddedRows(Height(p), topDown, [&p, bits](Bytes& out, int y) {
        for (const std::uint32_t c : p[static_cast<std::size_t>(y)])
            Put(out, c, bits / 8);  // blue, green, red (, unused)
    });
    return s;
}

BmpFields Indexed(const Picture& p, int bits, std::uint32_t infoSize = 40, bool topDown = false) {
    BmpFields s = BmpFields::Of(infoSize, Width(p), topDown ? -Height(p) : Height(p), bits);
    s.palette = PaletteOf(p);
    // A 12-byte core header has no colours-used field, so its table is filled with zeros to 2^bits
    // entries, 256 at 8 bits; otherwise coloursUsed limits the table to the picture's own colours,
    // 6 for kSix.
    if (infoSize == 12)
        s.palette.resize(std::size_t{1} << bits, 0);  // a core table is always full
    else
        s.coloursUsed = static_cast<std::uint32_t>(s.palette.size());
    s.pixels = PaddedRows(Height(p), topDown, [&p, &s, bits](Bytes& out, int y) {
        std::uint32_t acc = 0;
        int filled = 0;
        for (const std::uint32_t c : p[static_cast<std::size_t>(y)]) {
            // Indices are packed most significant first: at 4 bits the first pixel of a pair lands
            // in the high nibble.
            acc = acc << bits | IndexOf(s.palette, c);
            // A byte is flushed only when exactly 8 bits are filled, which works for depths 1, 4
            // and 8 because each divides 8.
            if ((filled += bits) == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                filled = 0;
            }
        }
        // Leftover pixels move to the top of one last byte: kTwo's 10 pixels at 1 bit give one
        // full byte, then 2 bits shifted left by 6.
        if (filled > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - filled)));
    });
    return s;
}

// kSix run-length encoded: the bottom row as single-pixel runs, then an end of line;
// the top row stored as one absolute run of 3, then the end of the bitmap.
BmpFields RunLength(int bits) {
    // The height is positive, so rows run bottom first and the first run-length line is kSix's
    // bottom row.
    BmpFields s = BmpFields::Of(40, 3, 2, bits, bits == 8 ? kRle8 : kRle4);
    s.palette = PaletteOf(kSix);
    s.coloursUsed = static_cast<std::uint32_t>(s.palette.size());
    const auto i = [&](int x, int y) {
        return static_cast<std::uint8_t>(
            IndexOf(s.palette, kSix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    };
    const auto repeated = [bits](std::uint8_t index) {
        // At 4 bits a run paints the byte's two nibbles in turn, so putting the index in both
        // gives the same colour whatever the count.
        return static_cast<std::uint8_t>(bits == 8 ? index : index << 4 | index);
    };
    s.pixels = {1, repeated(i(0, 1)), 1, repeated(i(1, 1)), 1, repeated(i(2, 1)), 0, 0};
    // At 4 bits the absolute run's three indices take a byte and a half, stored in two bytes with
    // the last nibble zero.
    if (bits == 8)
        s.pixels.insert(s.pixels.end(), {0, 3, i(0, 0), i(1, 0), i(2, 0), 0});  // padded to 16 bits
    else
        s.pixels.insert(s.pixels.end(), {0, 3, static_cast<std::uint8_t>(i(0, 0) << 4 | i(1, 0)),
                                         static_cast<std::uint8_t>(i(2, 0) << 4)});
    s.pixels.insert(s.pixels.end(), {0, 1});
    // RLE8 gives 8 + 6 + 2 = 16 bytes and RLE4 8 + 4 + 2 = 14; a declared size beyond this is one
    // of the refused cases below.
    s.imageSize = static_cast<std::uint32_t>(s.pixels.size());
    return s;
}

Bitmap Expected(const Picture& p) {
    // Every case, whatever its depth or layout, must decode to exactly these 8-bit channels in a
    // 24-bit bitmap.
    Bitmap b(Width(p), Height(p), PixelFormat::Bits24);
    for (int y = 0; y < Height(p); ++y)
        for (int x = 0; x < Width(p); ++x) {
            const std::uint32_t c = p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            b.SetPixel(x, y, Rgb(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        }
    return b;
}

struct GoodCase {
    const char* label;
    BmpFields file;
    Picture picture;
};

std::vector<GoodCase> GoodCases() {
    BmpFields v5 = TrueColour(kSix, 32, 124);
    // The masks place red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7, here inside a
    // 124-byte header.
    v5.compression = kBitFields;
    v5.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    BmpFields bitFields = TrueColour(kSix, 32);
    bitFields.compression = kBitFields;
    bitFields.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    BmpFields gap = TrueColour(kSix, 24);
    gap.gap = 300;
    return {
        {"core header, 24 bits", TrueColour(kSix, 24, 12), kSix},
        {"core header, 8 bits, full table of 3-byte entries", Indexed(kSix, 8, 12), kSix},
        {"24 bits top-down", TrueColour(kSix, 24, 40, true), kSix},
        {"32 bits", TrueColour(kSix, 32), kSix},
        {"32 bits, bit fields after the header", bitFields, kSix},
        {"32 bits, bit fields in a V5 header", v5, kSix},
        {"8 bits, 6 colours used", Indexed(kSix, 8), kSix},
        {"8 bits top-down", Indexed(kSix, 8, 40, true), kSix},
        {"4 bits", Indexed(kSix, 4), kSix},
        {"1 bit, rows of 10 pixels", Indexed(kTwo, 1), kTwo},
        {"RLE8", RunLength(8), kSix},
        {"RLE4", RunLength(4), kSix},
        {"pixels after a gap", gap, kSix},
    };
}

TEST(BmpReaderTest, EveryHeaderAndDepthReadsAsItsPicture) {
    TempDir dir;
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(dir / "in.bmp", c.file.Build());
        // Each case is loaded with 400 as the second argument; the refused cases below show a side
        // of 401 as TooBig, while these pictures are far smaller.
        const BmpLoadResult loaded = LoadBmpFile(dir / "in.bmp", 400);
        ASSERT_TRUE(loaded.bitmap) << loaded.error;
        EXPECT_EQ(loaded.status, BmpStatus::Loaded);
        EXPECT_EQ(*loaded.bitmap, Expected(c.picture));
    }
}

// Whatever the layout, one byte less than the pixel data needs is a bitmap that is not valid.
TEST(BmpReaderTest, EveryLayoutCutByOneByteIsNotValid) {
    TempDir dir;
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.label);
        Bytes file = c.file.Build();
        // The dropped byte is the last of the pixel data; for the run-length cases it is the 1 of
        // the end-of-bitmap pair.
        file.pop_back();
        WriteFileBytes(dir / "cut.bmp", file);
        const BmpLoadResult loaded = LoadBmpFile(dir / "cut.bmp", 400);
        EXPECT_FALSE(loaded.bitmap);
        EXPECT_EQ(loaded.status, BmpStatus::NotValid);
        EXPECT_EQ(loaded.error, "Bitmap image is not valid");
    }
}

TEST(BmpReaderTest, HeadersThatLieAreRefused) {
    // One colour at 100 x 100: 300-byte rows need no padding, so the 24-bit file is 54 + 30000 =
    // 30054 bytes.
    const Picture big(100, std::vector<std::uint32_t>(100, 0x336699));
    const auto with = [](BmpFields s, const std::function<void(BmpFields&)>& change) {
        change(s);
        return s.Build();
    };
    // Overwrites four bytes with a little-endian value, lowest byte first; offset 10 holds the
    // file header's pixel-data offset.
    const auto patched = [](Bytes file, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return file;
    };
    const auto cut = [](Bytes file, std::size_t size) {
        file.resize(size);
        return file;
    };
    const Bytes sixBy24 = TrueColour(kSix, 24).Build();
    struct Case {
        const char* label;
        Bytes file;
        BmpStatus status;
    };
    // Cutting at 40 stops 26 bytes into the 40-byte info header; 14 + 40 + 10 stops 10 bytes into
    // the 24-byte table of six 4-byte colours; an offset of 20 points inside the 54 header bytes.
    const std::vector<Case> cases{
        // A 100 x 100 picture of 30054 bytes cut to its first 2000.
        {"cut to 2000 bytes", cut(TrueColour(big, 24).Build(), 2000), BmpStatus::NotValid},
        {"cut inside the info header", cut(sixBy24, 40), BmpStatus::NotValid},
        {"cut inside the colour table", cut(Indexed(kSix, 8).Build(), 14 + 40 + 10), BmpStatus::NotValid},
        {"pixels said to start past the end", patched(sixBy24, 10, 5000), BmpStatus::NotValid},
        {"pixels said to start inside the header", patched(sixBy24, 10, 20), BmpStatus::NotValid},
        {"run-length data declared longer than the file", with(RunLength(8), [](BmpFields& s) { s.imageSize += 2; }),
         BmpStatus::NotValid},
        {"run-length data top-down", with(RunLength(8), [](BmpFields& s) { s.height = -2; }), BmpStatus::NotValid},
        {"RLE8 with 4 bits per pixel", with(RunLength(4), [](BmpFields& s) { s.compression = kRle8; }),
         BmpStatus::NotValid},
        {"bit fields with 24 bits", with(TrueColour(kSix, 24), [](BmpFields& s) { s.compression = kBitFields; }),
         BmpStatus::NotValid},
        {"JPEG inside", with(TrueColour(kSix, 24), [](BmpFields& s) { s.compression = 4; }), BmpStatus::NotValid},
        {"7 bits per pixel", with(TrueColour(kSix, 24), [](BmpFields& s) { s.bits = 7; }), BmpStatus::NotValid},
        {"a 41-byte header", with(TrueColour(kSix, 24), [](BmpFields& s) { s.infoSize = 41; }), BmpStatus::NotValid},
        {"300 colours used", with(Indexed(kSix, 8), [](BmpFields& s) { s.coloursUsed = 300; }), BmpStatus::NotValid},
        {"width 0", with(TrueColour(kSix, 24), [](BmpFields& s) { s.width = 0; }), BmpStatus::NotValid},
        {"height 0", with(TrueColour(kSix, 24), [](BmpFields& s) { s.height = 0; }), BmpStatus::NotValid},
        // Refused on the header alone: nothing of the declared size is read or allocated.
        {"1 KB declaring 5000 x 5000",
         cut(with(TrueColour(kSix, 24),
                  [](BmpFields& s) {
                      // 5000 x 5000 at 24 bits would need rows of 15000 bytes, 75 000 000 bytes in
                      // all.
                      s.width = s.height = 5000;
                      // With 54 header bytes, 970 pixel bytes make the file exactly 1024; TooBig
                      // rather than NotValid shows the size is judged before the missing data.
                      s.pixels.resize(970);
                  }),
             1024),
         BmpStatus::TooBig},
        {"top-down 10 x 401",
         with(TrueColour(kSix, 24),
              [](BmpFields& s) {
                  s.width = 10;
                  // The limit applies to the magnitude of a negative height: 401 rows stored
                  // top-down are TooBig.
                  s.height = -401;
              }),
         BmpStatus::TooBig},
        {"core header 401 x 1",
         with(TrueColour(kSix, 24, 12),
              [](BmpFields& s) {
                  s.width = 401;
                  s.height = 1;
              }),
         BmpStatus::TooBig},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(dir / "lies.bmp", c.file);
        const BmpLoadResult loaded = LoadBmpFile(dir / "lies.bmp", 400);
        EXPECT_FALSE(loaded.bitmap);
        EXPECT_EQ(loaded.status, c.status);
        // Only NotValid carries a message; TooBig comes back with an empty error.
        EXPECT_EQ(loaded.error, c.status == BmpStatus::NotValid ? "Bitmap image is not valid" : "");
    }
}

#ifndef _WIN32
TEST(BmpReaderTest, AFileThatIsNotARegularFileCannotBeOpened) {
    TempDir dir;
    ASSERT_TRUE(MakeFifo(dir / "pipe.bmp"));
    const Watchdog watchdog;
    // A pipe with no writer can block an open or a read, /dev/zero never ends and a folder holds
    // no bytes; each must be refused as CannotOpen with the path in the message.
    for (const std::string& path : {dir / "pipe.bmp", std::string("/dev/zero"), dir.Folder()}) {
        const BmpLoadResult loaded = LoadBmpFile(path, 400);
        EXPECT_EQ(loaded.status, BmpStatus::CannotOpen) << path;
        EXPECT_EQ(loaded.error, "Cannot open file " + path);
    }
}
#endif

}  // namespace
}  // namespace tess
