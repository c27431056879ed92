// The VERDATA.MUL rebuild against a plain copy of the same file.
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
#include <random>
#include <string>
#include <vector>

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
class Files {
public:
    Files() {
        std::random_device random;
        folder_ = (std::filesystem::temp_directory_path() / ("tess-bench-" + std::to_string(random()))).string() + "/";
        std::filesystem::create_directories(folder_);

        std::vector<std::uint8_t> head;
        tess::AppendU32LE(head, kEntries);
        const std::uint32_t share = static_cast<std::uint32_t>(kDataSize / kEntries);
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            for (std::uint32_t v : {kFileIdArt, kStaticBlockBase + i, 4 + 20 * kEntries + i * share, share, 1u}) tess::AppendU32LE(head, v);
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
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string Pristine() const { return folder_ + "pristine.mul"; }
    std::string Verdata() const { return folder_ + "VERDATA.MUL"; }
    std::string Source() const { return folder_ + "mirtoc.dat"; }
    std::string Copy() const { return folder_ + "copy.mul"; }

    // VERDATA.MUL as the original: a second name of the pristine file.
    void Restore() const {
        std::remove(Verdata().c_str());
        std::filesystem::create_hard_link(Pristine(), Verdata());
    }

private:
    std::string folder_;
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
            RebuildVerdata(program, RebuildRequest{kFileIdArt, kStaticBlockBase + 77}, SystemFileOps(), nullptr);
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

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_RebuildVerdata)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
