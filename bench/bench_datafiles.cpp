// Reading speed of the data-file core: the load's scan of every static record,
// and the selection of a 250 x 250 picture from ART.MUL and from VERDATA.MUL.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/TileData.h"
#include "datafiles/Verdata.h"
#include "platform/Messages.h"
#include "bench/BenchFiles.h"

namespace {

using namespace bench;

// Builds a TILEDATA.MUL of 16384 static records after kStaticSectionStart zero bytes, then times
// whole scans; the callback sums name lengths so each record's decoding does work, and a count
// other than 16384 fails the run.
void BM_ScanTileRecords(benchmark::State& bench) {
    Bytes file(static_cast<std::size_t>(tess::kStaticSectionStart), 0);
    for (int n = 0; n < 16384; ++n) {
        // A 4-byte zero header opens every block of kRecordsPerBlock records, matching the layout
        // the scan has to step over.
        if (n % tess::kRecordsPerBlock == 0) file.insert(file.end(), 4, 0);
        tess::TileRecord r;
        r.SetName("tile " + std::to_string(n));
        const auto bytes = r.ToBytes();
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    tess::SilentMessages messages;
    tess::ProgramState state(messages);
    const std::string path = WriteTemp("TILEDATA.MUL", file);
    state.Files.TileData.Open(path.c_str(), "rb");
    std::int64_t names = 0;
    for (auto _ : bench) {
        const std::int32_t n = tess::ScanTileRecords(state.Files.TileData.get(), [&](std::int32_t, const tess::TileRecord& r) {
            names += static_cast<std::int64_t>(r.Name().size());
        });
        if (n != 16384) bench.SkipWithError("scan read the wrong number of records");
    }
    // names grows across all iterations; passing it once after the loop keeps the callback's work
    // from being dropped.
    benchmark::DoNotOptimize(names);
    state.Files.TileData.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ScanTileRecords)->Unit(benchmark::kMillisecond);

void BM_ShowArtPicture250(benchmark::State& bench) {
    const Bytes record = Record250();
    // 4096 zero bytes come before the record, so its offset is 4096 and only index entry 1234
    // holds it; every other entry holds 0xFFFFFFFF.
    Bytes art(4096, 0);
    const auto offset = static_cast<std::uint32_t>(art.size());
    art.insert(art.end(), record.begin(), record.end());
    Bytes index(static_cast<std::size_t>(tess::kStaticArtIndexStart), 0);
    for (int n = 0; n < 16384; ++n) {
        tess::AppendU32LE(index, n == 1234 ? offset : 0xFFFFFFFFu);
        tess::AppendU32LE(index, 0);
        tess::AppendU32LE(index, 1);
    }
    tess::SilentMessages messages;
    tess::ProgramState state(messages);
    const std::string artPath = WriteTemp("ART.MUL", art);
    const std::string idxPath = WriteTemp("ARTIDX.MUL", index);
    state.Files.Art.Open(artPath.c_str(), "rb");
    state.Files.ArtIdx.Open(idxPath.c_str(), "rb");
    // ShowArtPicture blanks Picture before decoding when it is not drawing to a frame, so the
    // width check sees only this iteration's result.
    for (auto _ : bench) {
        tess::ReadArtIndexEntry(state, 1234);
        tess::ShowArtPicture(state);
        if (state.NoPicture || state.Picture.Width() != 250) bench.SkipWithError("record not decoded");
    }
    state.Files.CloseAll();
    std::filesystem::remove(artPath);
    std::filesystem::remove(idxPath);
}
BENCHMARK(BM_ShowArtPicture250)->Unit(benchmark::kMicrosecond);

void BM_ShowVerdataPicture250(benchmark::State& bench) {
    // 500 index entries (the patch of tile 1234 among them), then the one record.
    constexpr int kEntries = 500;
    const Bytes record = Record250();
    Bytes file;
    tess::AppendU32LE(file, kEntries);
    // 4 + 20 * 500 = 10004 is the byte just after the index, where the one record is appended;
    // every entry points there with the record's size.
    const std::uint32_t dataAt = 4 + 20 * kEntries;
    for (int i = 0; i < kEntries; ++i) {
        tess::AppendU32LE(file, i == 250 ? 4 : 31);
        tess::AppendU32LE(file, i == 250 ? 0x4000 + 1234 : static_cast<std::uint32_t>(i));
        tess::AppendU32LE(file, dataAt);
        tess::AppendU32LE(file, static_cast<std::uint32_t>(record.size()));
        tess::AppendU32LE(file, 1);
    }
    file.insert(file.end(), record.begin(), record.end());
    tess::SilentMessages messages;
    tess::ProgramState state(messages);
    const std::string path = WriteTemp("VERDATA.MUL", file);
    state.Files.Verdata.Open(path.c_str(), "rb");
    for (auto _ : bench) {
        // Only tile 1234 is asked for, and its entry sits at 250 of 500, so the timed call covers
        // whatever lookup it makes among the entries as well as the decode.
        tess::ShowVerdataPicture(state, 1234);
        if (state.Picture.Width() != 250) bench.SkipWithError("patch not decoded");
    }
    state.Files.Verdata.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ShowVerdataPicture250)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the three benchmarks registered above.
BENCHMARK_MAIN();
