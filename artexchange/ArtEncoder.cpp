#include "artexchange/ArtEncoder.h"

#include <optional>

#include "datafiles/ProgramState.h"
#include "datafiles/Notices.h"
#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// A run header (skip transparent pixels, then count opaque ones) or, with
// count 0, a line's end-of-line marker.
struct Run {
    std::uint16_t skip = 0;
    std::uint16_t count = 0;
};

constexpr std::uint32_t kRecordHeader = 255;
// The readers take width, height and every lineStart as signed 16-bit values.
constexpr int kMaxSide = 32767;
constexpr std::uint32_t kMaxLineStart = 32767;

bool IsTransparent(std::uint32_t colour) { return colour == kBlack || colour == kWhite; }

// Every run and marker of the picture in file order, and its opaque pixels in file order.
void CollectRuns(const Bitmap& picture, std::vector<Run>& runs, std::vector<std::uint16_t>& pixels) {
    const std::vector<std::uint32_t>& raw = picture.Raw();  // 24 bits: red + 256*green + 65536*blue
    const auto width = static_cast<std::size_t>(picture.Width());
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height()); ++y) {
        Run run;
        bool inRun = false;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t colour = raw[y * width + x];
            if (!IsTransparent(colour)) {
                pixels.push_back(PackPixel16(colour));
                ++run.count;
                inRun = true;
            } else if (!inRun) {
                ++run.skip;
            } else {
                runs.push_back(run);
                run = Run{1, 0};  // this pixel is the first one skipped before the next run
                inRun = false;
            }
        }
        if (inRun) runs.push_back(run);
        runs.push_back(Run{});
    }
}

// The start of each line in words from the start of the run data: line 0 at 0,
// then after each marker but the last one, every word written so far. v counts
// up to and including the marker being passed (each header and marker is 2 words,
// each pixel 1). Nothing when a line would start beyond what the readers reach.
std::optional<std::vector<std::uint16_t>> LineStarts(const std::vector<Run>& runs, std::size_t height) {
    std::vector<std::uint16_t> starts;
    starts.reserve(height);
    starts.push_back(0);
    std::uint32_t v = 2;
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        if (runs[i].count != 0) {
            v += runs[i].count + 2u;
            continue;
        }
        if (v > kMaxLineStart) return std::nullopt;
        starts.push_back(static_cast<std::uint16_t>(v));
        v += 2;
    }
    return starts;
}

bool Refuse(ProgramState& state, const std::string& text) {
    state.messages->Error(text);
    state.PatchPending = false;
    return false;
}

}  // namespace

EncodeError EncodeStaticArtRecord(Bitmap& picture, std::vector<std::uint8_t>& out) {
    out.clear();
    picture.SetFormat(PixelFormat::Bits24);
    if (picture.Height() <= 0) return EncodeError::NoLines;
    if (picture.Width() > kMaxSide || picture.Height() > kMaxSide) return EncodeError::TooLarge;

    std::vector<Run> runs;
    std::vector<std::uint16_t> pixels;
    CollectRuns(picture, runs, pixels);
    const auto height = static_cast<std::size_t>(picture.Height());
    const std::optional<std::vector<std::uint16_t>> starts = LineStarts(runs, height);
    if (!starts) return EncodeError::TooLarge;

    out.reserve(8 + 2 * height + 4 * runs.size() + 2 * pixels.size());
    AppendU32LE(out, kRecordHeader);
    AppendU16LE(out, static_cast<std::uint32_t>(picture.Width()));
    AppendU16LE(out, static_cast<std::uint32_t>(picture.Height()));
    for (std::uint16_t s : *starts) AppendU16LE(out, s);
    std::size_t next = 0;
    for (const Run& run : runs) {
        AppendU16LE(out, run.skip);
        AppendU16LE(out, run.count);
        for (std::size_t j = 0; j < run.count; ++j) AppendU16LE(out, pixels[next++]);
    }
    return EncodeError::None;
}

std::string EncodeErrorMessage(EncodeError e) {
    switch (e) {
        case EncodeError::None: return {};
        case EncodeError::NoLines: return "the picture has no lines; nothing was written";
        case EncodeError::TooLarge:
            return "the picture is too big to encode: its lines cannot all be reached in the art format; "
                   "nothing was written";
    }
    return {};
}

bool EncodeStaticArtToFile(ProgramState& state, FileOps& ops, const std::string& path) {
    std::vector<std::uint8_t> record;
    const EncodeError e = EncodeStaticArtRecord(state.Picture, record);
    if (e != EncodeError::None) return Refuse(state, EncodeErrorMessage(e));

    switch (WriteWholeFile(path, record, ops)) {
        case WriteStatus::Written: return true;
        case WriteStatus::CannotCreate: return Refuse(state, TextOf({Said::CannotCreateFile, {}}));
        case WriteStatus::CannotWrite: return Refuse(state, TextOf({Said::CannotWriteFile, {}}));
    }
    return false;
}

DatSaveOutcome SaveArtAsDat(ProgramState& state, Dialogs& dialogs, FileOps& ops) {
    if (state.Picture.IsBlankSize()) return DatSaveOutcome::Cancelled;
    SaveDialogSettings& settings = dialogs.SaveDialog;
    const SaveDialogSettings kept = settings;
    settings.defaultExt = "dat";
    settings.fileName = "tile.dat";
    settings.filter = "dat-file|*.dat";

    const std::optional<std::string> path = dialogs.RunSaveDialog();
    DatSaveOutcome outcome = DatSaveOutcome::Cancelled;
    if (path) {
        outcome = EncodeStaticArtToFile(state, ops, *path) ? DatSaveOutcome::Saved : DatSaveOutcome::Failed;
        if (outcome == DatSaveOutcome::Saved) {
            state.PatchPending = true;
            state.PatchSourcePath = *path;
        }
    }

    settings.defaultExt = kept.defaultExt;
    settings.fileName = kept.fileName;
    settings.filter = kept.filter;
    return outcome;
}

}  // namespace tess
