// The VERDATA.MUL rebuild against a plain copy of the same file, and the animation
// patch's in-place way against a 100 MB VERDATA.MUL and a small one: it writes 68
// bytes whatever the file's size, so the two should take about as long.
//
// Both read a VERDATA.MUL of a few entries and 100 MB of data from the page
// cache and write a new file through a 64 KiB buffer that is synced to the disk;
// the rebuild also reads the source, re-reads the index and renames. Each
// iteration starts from the same original file: a hard link to a pristine copy,
// made outside the timing (the rebuild replaces VERDATA.MUL by a rename and never
// writes the old file, so the pristine copy stays intact).

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "animation/AnimEdit.h"
#include "animation/AnimPatch.h"
#include "animation/AnimSection.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "patching/VerdataRebuild.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/Messages.h"

namespace {

using namespace tess;

constexpr std::size_t kDataSize = 100u * 1024 * 1024;
constexpr std::uint32_t kEntries = 8;
constexpr std::size_t kBlock = 64 * 1024;

// A folder holding the pristine VERDATA.MUL and a 2 KiB patch source, made once.
class Files : public bench::ScratchFolder {
public:
    Files() {
        std::filesystem::create_directories(Path("small"));
        std::filesystem::create_directories(Path("large"));

        std::vector<std::uint8_t> head;
        tess::AppendU32LE(head, kEntries);
        const std::uint32_t share = static_cast<std::uint32_t>(kDataSize / kEntries);
        // The first entry is an animation block copy (block 0), for the in-place way.
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            const std::uint32_t fileId = i == 0 ? kFileIdAnim : kFileIdArt, blockId = i == 0 ? 0 : kStaticBlockBase + i;
            for (std::uint32_t v : {fileId, blockId, 4 + 20 * kEntries + i * share, share, 1u}) tess::AppendU32LE(head, v);
        }
        std::FILE* f = std::fopen(Pristine().c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), f);
        std::vector<std::uint8_t> block(1024 * 1024);
        for (std::size_t done = 0; done < kDataSize; done += block.size()) {
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>((done + i) * 31 >> 3);
            std::fwrite(block.data(), 1, block.size(), f);
        }
        std::fclose(f);

        f = std::fopen(Source().c_str(), "wb");
        std::fwrite(block.data(), 1, 2048, f);
        std::fclose(f);

        // A VERDATA.MUL of one animation block copy, and animdata.mul of 2048 blocks.
        std::vector<std::uint8_t> small;
        for (std::uint32_t v : {1u, kFileIdAnim, 0u, 24u, static_cast<std::uint32_t>(kAnimBlockSize), 1u}) tess::AppendU32LE(small, v);
        small.resize(small.size() + kAnimBlockSize, 0x11);
        f = std::fopen(SmallVerdata().c_str(), "wb");
        std::fwrite(small.data(), 1, small.size(), f);
        std::fclose(f);
        std::filesystem::copy_file(Pristine(), LargeVerdata());
        const std::vector<std::uint8_t> animData(kAnimBlockSize * kAnimBlockCount, 0x22);
        f = std::fopen(AnimData().c_str(), "wb");
        std::fwrite(animData.data(), 1, animData.size(), f);
        std::fclose(f);
    }
    std::string Source() const { return Path("mirtoc.dat"); }
    std::string SmallVerdata() const { return Path("small/VERDATA.MUL"); }
    // A copy of the pristine file of its own: the in-place way writes into the file it
    // patches, which must not be the pristine file's second name.
    std::string LargeVerdata() const { return Path("large/VERDATA.MUL"); }
    std::string AnimData() const { return Path("animdata.mul"); }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void ReportPeakMemory([[maybe_unused]] benchmark::State& state) {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
#endif
}

void BM_RebuildVerdata(benchmark::State& state) {
    const Files& files = TheFiles();
    SilentMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        ProgramState program(messages);
        program.Files.VerdataPath = files.Verdata();
        program.Files.Verdata.Open(program.Files.VerdataPath.c_str(), "rb");
        program.PatchSourcePath = files.Source();
        state.ResumeTiming();

        const RebuildOutcome outcome =
            RebuildVerdata(program, RebuildRequest{kFileIdArt, kStaticBlockBase + 77}, program.PatchSourcePath, SystemFileOps(), nullptr);
        if (outcome != RebuildOutcome::Replaced) state.SkipWithError("the rebuild did not replace VERDATA.MUL");
    }
    ReportPeakMemory(state);
}

// The same bytes through the same buffer size, synced likewise: the floor for any rebuild.
void BM_PlainCopy(benchmark::State& state) {
    const Files& files = TheFiles();
    std::vector<std::uint8_t> buffer(kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        std::remove(files.Copy().c_str());
        state.ResumeTiming();

        std::FILE* in = std::fopen(files.Verdata().c_str(), "rb");
        std::FILE* out = std::fopen(files.Copy().c_str(), "wb");
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
        SystemFileOps().Sync(out);  // flush and fsync, as the rebuild does
        std::fclose(out);
        std::fclose(in);
    }
    ReportPeakMemory(state);
}

// sAnim's in-place way on tile 5 (block 0, whose copy VERDATA.MUL holds): the whole
// patch with its lock, staging file, index read, one 68-byte write and fsync, and the
// table refresh. Argument 1: the 100 MB VERDATA.MUL; 0: the one of a single block.
void BM_PatchAnimInPlace(benchmark::State& state) {
    const Files& files = TheFiles();
    SilentMessages messages;
    ProgramState program(messages);
    program.Files.VerdataPath = state.range(0) == 1 ? files.LargeVerdata() : files.SmallVerdata();
    program.Files.Verdata.Open(program.Files.VerdataPath.c_str(), "rb");
    program.Files.AnimData.Open(files.AnimData().c_str(), "rb");
    program.SelectedTile = 5;
    AnimationState anim;
    anim.loaded = true;
    NewAnimRecord(anim.editRecord);
    for (auto _ : state) {
        anim.editRecord.frameDelay = static_cast<std::uint8_t>(1 + state.iterations() % 20);  // a change every time
        const AnimPatchOutcome outcome = PatchAnim(program, anim, SystemFileOps(), nullptr);
        if (outcome != AnimPatchOutcome{AnimPatchWay::InPlace, AnimPatchResult::Patched})
            state.SkipWithError("the in-place way did not patch VERDATA.MUL");
    }
    state.counters["verdata_MiB"] =
        static_cast<double>(std::filesystem::file_size(program.Files.VerdataPath)) / (1024.0 * 1024.0);
}

BENCHMARK(BM_PatchAnimInPlace)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_RebuildVerdata)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
