// verdata check and compact on a large VERDATA.MUL, against a plain synced copy of
// the file the compact writes.
//
// The file holds N art entries of 1008-byte records (N = 100,000 makes 100 MB), each
// pair patching one block twice, so every other record is hidden: half the data is
// superseded, spread through the whole file. Each compact starts from the same file:
// a hard link to a pristine copy, made outside the timing. Peak memory is reported
// per run; run one size per process (--benchmark_filter=/25000, /100000) to compare.

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "patching/VerdataMaintenance.h"
#include "patching/VerdataRebuild.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/Messages.h"

namespace {

using namespace tess;

constexpr std::size_t kBlock = 64 * 1024;
constexpr int kSide = 20;  // 20 x 20 pictures, one run a line: 1008 bytes a record

std::vector<std::uint8_t> Record(std::uint32_t tint) {
    std::vector<std::uint8_t> b;
    AppendU32LE(b, 255);
    AppendU16LE(b, kSide);
    AppendU16LE(b, kSide);
    for (int y = 0; y < kSide; ++y) AppendU16LE(b, static_cast<std::uint16_t>(y * (kSide + 4)));
    for (int y = 0; y < kSide; ++y) {
        AppendU16LE(b, 0);
        AppendU16LE(b, kSide);
        for (int x = 0; x < kSide; ++x) AppendU16LE(b, static_cast<std::uint16_t>((tint + static_cast<std::uint32_t>(x * y)) & 0x7FFF));
        AppendU16LE(b, 0);
        AppendU16LE(b, 0);
    }
    return b;
}

class Files : public bench::ScratchFolder {
public:
    explicit Files(std::uint32_t entries) {
        const auto size = static_cast<std::uint32_t>(Record(0).size());
        std::vector<std::uint8_t> index;
        AppendU32LE(index, entries);
        const std::uint32_t dataStart = 4 + 20 * entries;
        for (std::uint32_t i = 0; i < entries; ++i)
            for (std::uint32_t v : {kFileIdArt, kStaticBlockBase + i / 2, dataStart + i * size, size, 1u}) AppendU32LE(index, v);
        std::FILE* f = std::fopen(Pristine().c_str(), "wb");
        std::fwrite(index.data(), 1, index.size(), f);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const auto record = Record(i);
            std::fwrite(record.data(), 1, record.size(), f);
        }
        std::fclose(f);

        // The file a compact writes, for the plain copy to copy.
        Restore();
        Compact();
        std::filesystem::rename(Verdata(), Compacted());
    }
    std::string Compacted() const { return Path("compacted.mul"); }

    VerdataResult Compact() const {
        SilentMessages messages;
        ProgramState program(messages);
        program.Files.VerdataPath = Verdata();
        program.Files.Verdata.Open(program.Files.VerdataPath.c_str(), "rb");
        RearrangedVerdata content(PlanCompact, "compact completed");
        return ReplaceVerdata(program, content, SystemFileOps(), nullptr).result;
    }
};

const Files& TheFiles(std::uint32_t entries) {
    static std::map<std::uint32_t, std::unique_ptr<Files>> made;
    auto& files = made[entries];
    if (!files) files = std::make_unique<Files>(entries);
    return *files;
}

void ReportPeakMemory([[maybe_unused]] benchmark::State& state) {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

void BM_Check(benchmark::State& state) {
    const Files& files = TheFiles(static_cast<std::uint32_t>(state.range(0)));
    files.Restore();
    for (auto _ : state) {
        std::FILE* f = std::fopen(files.Verdata().c_str(), "rb");
        const auto check = CheckVerdata(f);
        std::fclose(f);
        if (!check || !check->problems.empty()) state.SkipWithError("the file should check clean");
    }
    ReportPeakMemory(state);
}

void BM_Compact(benchmark::State& state) {
    const Files& files = TheFiles(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        state.ResumeTiming();
        if (files.Compact() != VerdataResult::Written) state.SkipWithError("the compact did not replace VERDATA.MUL");
    }
    ReportPeakMemory(state);
}

// The compacted file's bytes through the same buffer size, synced likewise: the floor.
void BM_PlainCopyOfCompacted(benchmark::State& state) {
    const Files& files = TheFiles(static_cast<std::uint32_t>(state.range(0)));
    std::vector<std::uint8_t> buffer(kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(files.Copy().c_str());
        state.ResumeTiming();
        std::FILE* in = std::fopen(files.Compacted().c_str(), "rb");
        std::FILE* out = std::fopen(files.Copy().c_str(), "wb");
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
        SystemFileOps().Sync(out);
        std::fclose(out);
        std::fclose(in);
    }
    ReportPeakMemory(state);
}

BENCHMARK(BM_Check)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainCopyOfCompacted)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_Compact)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
