// The frame strip's redraw: 64 frames of 250 x 250 pictures decoded and painted,
// from ART.MUL only and with half of them patched pictures found in a VERDATA.MUL
// index of 50,000 entries, against 64 plain frame decodes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/FrameStrip.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/Messages.h"
#include "bench/BenchFiles.h"

namespace {

using namespace bench;

constexpr std::int32_t kFirstTile = 1000;
constexpr int kFrames = 64;
constexpr int kIndexEntries = 50000;

// ART.MUL and ARTIDX.MUL with a record for each of the 64 frame tiles, and a VERDATA.MUL
// of 50,000 entries in which every second frame tile has an art patch.
struct BenchFiles {
    BenchFiles() : state(messages) {
        Bytes art(16, 0);
        Bytes index(static_cast<std::size_t>(tess::kStaticArtIndexStart), 0);
        for (std::int32_t n = 0; n < kFirstTile + kFrames; ++n) {
            const bool frame = n >= kFirstTile;
            tess::AppendU32LE(index, frame ? static_cast<std::uint32_t>(art.size()) : 0xFFFFFFFFu);
            tess::AppendU32LE(index, 0);
            tess::AppendU32LE(index, 1);
            if (frame) {
                const Bytes picture = Record250(n);
                art.insert(art.end(), picture.begin(), picture.end());
            }
        }
        Bytes verdata;
        tess::AppendU32LE(verdata, kIndexEntries);
        const std::uint32_t dataAt = 4 + 20 * kIndexEntries;
        Bytes data;
        for (int i = 0; i < kIndexEntries; ++i) {
            // The patches spread through the index; the rest animation and tile data entries.
            const int patch = i % (kIndexEntries / (kFrames / 2));
            const bool isArt = patch == 0 && i / (kIndexEntries / (kFrames / 2)) < kFrames / 2;
            const std::int32_t tile = kFirstTile + 2 * (i / (kIndexEntries / (kFrames / 2)));
            tess::AppendU32LE(verdata, isArt ? tess::kFileIdArt : (i % 2 ? tess::kFileIdAnim : tess::kFileIdTiles));
            tess::AppendU32LE(verdata, isArt ? tess::kStaticBlockBase + static_cast<std::uint32_t>(tile) : static_cast<std::uint32_t>(i));
            tess::AppendU32LE(verdata, isArt ? dataAt + static_cast<std::uint32_t>(data.size()) : dataAt);
            tess::AppendU32LE(verdata, 0);
            tess::AppendU32LE(verdata, 1);
            if (isArt) {
                const Bytes picture = Record250(-tile);
                data.insert(data.end(), picture.begin(), picture.end());
            }
        }
        verdata.insert(verdata.end(), data.begin(), data.end());
        paths = {WriteTemp("anim-ART.MUL", art), WriteTemp("anim-ARTIDX.MUL", index), WriteTemp("anim-VERDATA.MUL", verdata)};
        state.Files.Art.Open(paths[0].c_str(), "rb");
        state.Files.ArtIdx.Open(paths[1].c_str(), "rb");
        state.Files.Verdata.Open(paths[2].c_str(), "rb");
        record.frameCount = kFrames;
        for (int k = 0; k < kFrames; ++k) record.frameOffsets[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(k);
    }
    ~BenchFiles() {
        state.Files.CloseAll();
        for (const std::string& p : paths) std::filesystem::remove(p);
    }

    tess::SilentMessages messages;
    tess::ProgramState state;
    std::vector<std::string> paths;
    tess::AnimRecord record;
};

// 64 frames decoded one by one in frame mode, nothing more: what the redraw cannot do without.
void BM_PlainFrameDecodes64(benchmark::State& bench) {
    BenchFiles f;
    for (auto _ : bench) {
        f.state.DrawToFrameBitmap = true;
        for (int k = 0; k < kFrames; ++k) {
            tess::ReadArtIndexEntry(f.state, kFirstTile + k);
            tess::ShowArtPicture(f.state);
        }
        f.state.DrawToFrameBitmap = false;
        if (f.state.FrameBitmap.Width() != 60) bench.SkipWithError("frame not decoded");
    }
}
BENCHMARK(BM_PlainFrameDecodes64)->Unit(benchmark::kMillisecond);

void RedrawStrip(benchmark::State& bench, bool halfPatched) {
    BenchFiles f;
    const auto isPatched = [halfPatched](std::int32_t t) { return halfPatched && (t - kFirstTile) % 2 == 0; };
    for (auto _ : bench) {
        const std::vector<tess::Bitmap> images = tess::DrawFrameImages(f.state, f.record, kFirstTile, isPatched);
        const tess::Bitmap strip = tess::ComposeStrip(images, 0);
        benchmark::DoNotOptimize(strip.Raw().data());
        if (images.size() != kFrames || images[0].Pixel(0, 0) == tess::kWhite) bench.SkipWithError("frames not decoded");
    }
}

// The strip's redraw after lAnim on a 64-frame record: every frame decoded, then the strip painted.
void BM_DrawList64Art(benchmark::State& bench) { RedrawStrip(bench, false); }
BENCHMARK(BM_DrawList64Art)->Unit(benchmark::kMillisecond);

// The same with every second frame a patched picture looked up in 50,000 index entries.
void BM_DrawList64HalfPatched(benchmark::State& bench) { RedrawStrip(bench, true); }
BENCHMARK(BM_DrawList64HalfPatched)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
