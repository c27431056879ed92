// The window's speed on the full demo data set: the load from the click to the
// filled rows with their marks, and the selection of a tile (decoding, the
// property editor, and the picture box's image refresh).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "datafiles/ArtDecoder.h"
#include "datafiles/StaticTiles.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/QtClipboard.h"
#include "sample/SampleData.h"
#include "programs/tessarol/TessarolForm.h"

namespace {

class NoDialogs final : public tess::Dialogs {
public:
    std::optional<std::string> RunSaveDialog() override { return std::nullopt; }
    std::optional<std::string> RunOpenPictureDialog() override { return std::nullopt; }
    std::optional<std::string> RunFolderDialog(const std::string&, const std::string&) override { return std::nullopt; }
};

// One window on the demo set, shared by the benchmarks.
struct Bench {
    Bench() {
        folder = std::filesystem::temp_directory_path() / "tess-bench-editor";
        std::string error;
        if (!tess::WriteSampleDataSet(folder.string(), &error)) {
            std::cerr << "cannot write the demo data set: " << error << '\n';
            std::exit(1);
        }
        std::filesystem::current_path(folder);
        form = std::make_unique<tess::TForm1>(tess::TessarolForm(), messages, dialogs, tess::SystemFileOps(), clipboard);
        form->show();
        QApplication::processEvents();
    }
    ~Bench() {
        form.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The tile with the largest picture in ART.MUL, the worst case of a selection.
    std::int32_t LargestPictureTile() {
        tess::ProgramState& state = form->State();
        std::int32_t best = 0;
        long bestArea = 0;
        for (std::int32_t n = 0; n < tess::kStaticTileCount; ++n) {
            tess::ReadArtIndexEntry(state, n);
            tess::ShowArtPicture(state);
            const long area = static_cast<long>(state.Picture.Width()) * state.Picture.Height();
            if (!state.Picture.IsBlankSize() && area > bestArea) {
                bestArea = area;
                best = n;
            }
        }
        return best;
    }

    std::filesystem::path folder;
    tess::SilentMessages messages;
    NoDialogs dialogs;
    tess::QtClipboard clipboard;
    std::unique_ptr<tess::TForm1> form;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_LoadClick(benchmark::State& st) {
    tess::TForm1& form = *Shared().form;
    for (auto _ : st) {
        form.SpeedButton1Click();
        QApplication::processEvents();  // the grid repaints what changed
    }
    st.counters["marked"] = form.TileList().IsMarked(tess::sample::kArtPatchedTiles[0]);
}
BENCHMARK(BM_LoadClick)->Unit(benchmark::kMillisecond);

// Alternates between two tiles so that each step moves the current cell, as a click does.
void Select(benchmark::State& st, std::int32_t a, std::int32_t b) {
    tess::TForm1& form = *Shared().form;
    if (!form.State().Files.StaticFilesOpen()) form.SpeedButton1Click();
    bool flip = false;
    for (auto _ : st) {
        form.StringGrid1->MoveCurrent(0, flip ? a : b);
        flip = !flip;
    }
}

void BM_SelectLargestPicture(benchmark::State& st) {
    static const std::int32_t tile = [] {
        Shared().form->SpeedButton1Click();
        return Shared().LargestPictureTile();
    }();
    Select(st, tile, tile + 1);
    st.SetLabel("tile " + std::to_string(tile));
}
BENCHMARK(BM_SelectLargestPicture)->Unit(benchmark::kMicrosecond);

void BM_SelectPatchedPicture(benchmark::State& st) {
    Select(st, tess::sample::kArtPatchedTiles[3], tess::sample::kArtPatchedTiles[4]);
}
BENCHMARK(BM_SelectPatchedPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
