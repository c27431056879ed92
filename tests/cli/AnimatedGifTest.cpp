// The animated GIF encoder on frames made here: its colour table beyond 255 colours.

#include "programs/tessarol-cli/AnimatedGif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace tess::cli {
namespace {

struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return static_cast<int>(n);
}

std::uint8_t Widen(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

// 400 colours: colour k (k < 255) covers 100 pixels, the others one pixel each, so the
// table keeps exactly the first 255 and each of the rest is drawn with its nearest entry.
std::vector<Bitmap> ManyColours() {
    Bitmap a(100, 300, PixelFormat::Bits15), b(100, 300, PixelFormat::Bits15);
    int pixel = 0;
    const auto put = [&](std::uint32_t colour) {
        Bitmap& target = pixel < 30000 ? a : b;
        const int p = pixel % 30000;
        target.Raw()[static_cast<std::size_t>(p)] = colour;  // a 15-bit value as it stands
        ++pixel;
    };
    for (std::uint32_t k = 0; k < 255; ++k)
        for (int i = 0; i < 100; ++i) put(k * 64);  // spread over the 15-bit colours
    for (std::uint32_t k = 0; k < 145; ++k) put(k * 64 + 1);  // next to colour k: drawn as it
    return {a, b};
}

TEST(AnimatedGif, BeyondTheTableRareColoursTakeTheirNearestEntry) {
    const std::vector<Bitmap> frames = ManyColours();
    std::string error;
    const auto bytes = AnimatedGifBytes(frames, 10, error);
    ASSERT_TRUE(bytes) << error;
    // The same frames always give the same file.
    EXPECT_EQ(AnimatedGifBytes(frames, 10, error), bytes);

    Memory memory{&*bytes};
    int status = 0;
    GifFileType* gif = DGifOpen(&memory, ReadFromMemory, &status);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    ASSERT_NE(gif->SColorMap, nullptr);
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);

    std::set<int> used;
    for (int f = 0; f < 2; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        for (int i = 0; i < 100 * 300; ++i) {
            const int p = f * 30000 + i;
            const std::uint32_t k = p < 255 * 100 ? static_cast<std::uint32_t>(p / 100) : static_cast<std::uint32_t>(p - 255 * 100);
            if (p >= 255 * 100 + 145) break;
            // Both the colour itself and its rare neighbour show colour k exactly.
            const GifColorType c = gif->SColorMap->Colors[image.RasterBits[i]];
            const std::uint32_t want = k * 64;
            ASSERT_EQ((std::vector<int>{c.Red, c.Green, c.Blue}),
                      (std::vector<int>{Widen(want >> 10 & 31), Widen(want >> 5 & 31), Widen(want & 31)}))
                << "pixel " << p;
            used.insert(image.RasterBits[i]);
        }
    }
    EXPECT_EQ(used.size(), 255u);
    EXPECT_EQ(used.count(0), 0u);  // index 0 is the transparent white, no colour of these frames
    DGifCloseFile(gif, &status);
}

}  // namespace
}  // namespace tess::cli
