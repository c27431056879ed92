/*
 * Encodes a list of bitmaps into GIF bytes held in memory. Each frame is first copied at 15 bits
 * per pixel, and then one colour table is built from the colour counts of all the frames. Through
 * giflib it writes the screen descriptor, the looping application extension and, for each frame, a
 * graphics control extension, a full-screen image descriptor and rows of table indices. A callback
 * appends every byte to a vector. Each put call feeds one success flag, so the first failure stops
 * the frame loop while the file is still closed exactly once.
 */
#include "programs/tessarol-cli/AnimatedGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace tess::cli {

namespace {

constexpr std::uint32_t kWhite15 = 0x7FFF;
constexpr int kColourCount15 = 1 << 15;
constexpr int kTransparentIndex = 0;
constexpr int kMaxOpaqueColours = 255;

// Spreads a 5-bit channel over 8 bits by repeating its top bits in the low ones: 31 gives 248|7 =
// 255, 16 gives 128|4 = 132, and 0 stays 0, so full white and black stay exact.
std::uint8_t Widen(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }
GifColorType ColourOf(std::uint32_t pixel15) {
    return {Widen((pixel15 >> 10) & 31u), Widen((pixel15 >> 5) & 31u), Widen(pixel15 & 31u)};
}

// The copy leaves the caller's frame alone; from here on every Raw() value is a 15-bit colour that
// can index the 32768-entry tables.
Bitmap At15Bits(const Bitmap& frame) {
    Bitmap copy = frame;
    copy.SetFormat(PixelFormat::Bits15);
    return copy;
}

// The table's colours (after the transparent entry) and the index of every 15-bit colour.
struct Palette {
    std::vector<std::uint32_t> colours;
    // Index 0 doubles as "not yet mapped": the nearest-colour pass below maps only colours that
    // are still at 0, and the transparent white itself is never looked up here.
    std::vector<GifByteType> indexOf = std::vector<GifByteType>(kColourCount15, kTransparentIndex);
};

Palette BuildPalette(const std::vector<Bitmap>& frames) {
    // White is not counted, because it always gets index 0. The 0x7FFF mask keeps a stray high bit
    // from indexing past the table.
    std::vector<std::uint64_t> uses(kColourCount15, 0);
    for (const Bitmap& f : frames)
        for (const std::uint32_t p : f.Raw())
            if (p != kWhite15) ++uses[p & 0x7FFF];
    Palette palette;
    for (std::uint32_t c = 0; c < kColourCount15; ++c)
        if (uses[c] != 0) palette.colours.push_back(c);
    // Above 255 colours, the stable sort by descending use keeps equal counts in ascending 15-bit
    // order, so a tie keeps the lower value. The survivors are then put back in value order.
    if (palette.colours.size() > kMaxOpaqueColours) {
        std::stable_sort(palette.colours.begin(), palette.colours.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return uses[a] > uses[b]; });
        palette.colours.resize(kMaxOpaqueColours);
        std::sort(palette.colours.begin(), palette.colours.end());
    }
    for (std::size_t i = 0; i < palette.colours.size(); ++i)
        palette.indexOf[palette.colours[i]] = static_cast<GifByteType>(i + 1);
    // Only colours dropped by the cut reach this loop, so the table is never empty here. The
    // strict "<" keeps the first of equally near entries, which is the lower index.
    for (std::uint32_t c = 0; c < kColourCount15; ++c) {
        if (uses[c] == 0 || palette.indexOf[c] != kTransparentIndex) continue;
        const GifColorType want = ColourOf(c);
        int best = 0, bestDistance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < palette.colours.size(); ++i) {
            const GifColorType have = ColourOf(palette.colours[i]);
            const int dr = want.Red - have.Red, dg = want.Green - have.Green, db = want.Blue - have.Blue;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
        }
        palette.indexOf[c] = static_cast<GifByteType>(best + 1);
    }
    return palette;
}

// The giflib output callback: UserData is the vector handed to EGifOpen, and returning the full
// length reports every byte as written.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Lets the unique_ptr free the colour map through giflib on every return path.
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> AnimatedGifBytes(const std::vector<Bitmap>& input, int delay, std::string& error) {
    // The comma expression sets the message and returns nothing in a single statement.
    if (input.empty()) return error = "no frames", std::nullopt;
    std::vector<Bitmap> frames;
    int width = 0, height = 0;
    for (const Bitmap& f : input) {
        frames.push_back(At15Bits(f));
        width = std::max(width, f.Width());
        height = std::max(height, f.Height());
    }
    // GIF stores the screen size in 16-bit fields, and an all-empty input has nothing to draw.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return error = "no picture to encode", std::nullopt;

    const Palette palette = BuildPalette(frames);
    // The table size must be a power of two holding the transparent entry as well: 1 colour gives
    // 2 entries and 1 bit, 3 colours give 4 entries and 2 bits, and 255 colours give 256 entries
    // and 8 bits.
    const int entries = static_cast<int>(palette.colours.size()) + 1;
    int bits = 1;
    while ((1 << bits) < entries) ++bits;
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map) return error = "out of memory", std::nullopt;
    map->Colors[kTransparentIndex] = ColourOf(kWhite15);
    // The slots past the used entries are padded with black; no pixel refers to them.
    for (int i = 1; i < map->ColorCount; ++i)
        map->Colors[i] = i < entries ? ColourOf(palette.colours[static_cast<std::size_t>(i - 1)]) : GifColorType{0, 0, 0};

    std::vector<std::uint8_t> bytes;
    int status = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToVector, &status);
    if (gif == nullptr) return error = GifErrorString(status), std::nullopt;
    // Written piece by piece, so the encoder keeps no images of its own; closing the
    // file frees everything it made, on every way out.
    bool written = true;
    // After one failure, written stays false even though later calls still run; the loops below
    // test it to stop early.
    const auto put = [&written](int result) { written = written && result != GIF_ERROR; };
    // The extensions written below need the GIF89a header.
    EGifSetGifVersion(gif, true);
    put(EGifPutScreenDesc(gif, width, height, 8, kTransparentIndex, map.get()));
    // Loop for ever: the application extension that players read, loop count 0.
    static constexpr char kApplication[] = "NETSCAPE2.0";
    static constexpr std::array<GifByteType, 3> kLoop{1, 0, 0};
    // The application block name is followed by a 3-byte sub-block: 1, then a 16-bit loop count of
    // 0, meaning loop for ever.
    put(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    put(EGifPutExtensionBlock(gif, 11, reinterpret_cast<const GifByteType*>(kApplication)));
    put(EGifPutExtensionBlock(gif, 3, kLoop.data()));
    put(EGifPutExtensionTrailer(gif));

    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (std::size_t k = 0; k < frames.size() && written; ++k) {
        const Bitmap& f = frames[k];
        GraphicsControlBlock control{};
        // Clearing to the background after each frame stops a smaller frame from showing pixels
        // left by the previous, larger one.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = kTransparentIndex;
        std::array<GifByteType, 4> extension{};
        const auto length = EGifGCBToExtension(&control, extension.data());
        put(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension.data()));
        // Every image covers the whole screen at 0,0, is not interlaced and uses the global table,
        // so each of its rows is width pixels long.
        put(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr));
        for (int y = 0; y < height && written; ++y) {
            // A smaller frame is padded with the transparent white.
            std::fill(line.begin(), line.end(), GifPixelType{kTransparentIndex});
            if (y < f.Height())
                for (int x = 0; x < f.Width(); ++x) {
                    const std::uint32_t p = f.Raw()[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.Width()) + static_cast<std::size_t>(x)];
                    // Pixels outside a frame, and its white pixels, take the transparent index;
                    // every other colour takes its table entry.
                    line[static_cast<std::size_t>(x)] = p == kWhite15 ? GifPixelType{kTransparentIndex} : palette.indexOf[p & 0x7FFF];
                }
            put(EGifPutLine(gif, line.data(), width));
        }
    }
    // The encoder's error is read before closing, because EGifCloseFile frees gif.
    if (!written) error = GifErrorString(gif->Error);
    // The close runs on every path. Its own error is reported only when nothing failed earlier, so
    // the first failure's message is kept.
    if (EGifCloseFile(gif, &status) == GIF_ERROR && written) {
        error = GifErrorString(status);
        written = false;
    }
    if (!written) return std::nullopt;
    return bytes;
}

}  // namespace tess::cli
