#include "datafiles/ArtDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "datafiles/ArtRuns.h"
#include "platform/LittleEndian.h"
#include "datafiles/ProgramState.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// The frame strip cuts each frame to its top-left 60 x 100 pixels.
constexpr int kFrameWidth = 60;
constexpr int kFrameHeight = 100;

// DiamondTile: 44 rows of raw Pixel16 values, 1012 in all.
constexpr int kDiamondRows = 44;
constexpr int kDiamondPixels = 1012;

// Writes count Pixel16 values (little-endian in run) from (x, y) rightwards;
// values outside the target are dropped. A 15-bit target stores v*255/31 and
// v*8 alike as the 5-bit value v, so the Pixel16's low 15 bits go in directly.
void DrawRun(Bitmap& target, int x, int y, const std::uint8_t* run, int count, ColourOf colour) {
    if (y < 0 || y >= target.Height()) return;
    const int from = std::max(x, 0);
    const int to = std::min(x + count, target.Width());
    if (from >= to) return;
    const std::uint8_t* src = run + 2 * static_cast<std::ptrdiff_t>(from - x);
    if (target.Format() == PixelFormat::Bits15) {
        std::uint32_t* row = target.Raw().data() + static_cast<std::ptrdiff_t>(y) * target.Width();
        for (int i = from; i < to; ++i, src += 2) row[i] = LoadU16LE(src) & 0x7FFFu;
    } else {
        for (int i = from; i < to; ++i, src += 2) target.SetPixel(i, y, colour(LoadU16LE(src)));
    }
}

// Draws one line from the current position of f; x is a signed 16-bit value as
// in the format (it wraps), the run's pixels lie at x + j unwrapped.
RunStatus DrawLine(std::FILE* f, int y, int width, Bitmap& target, RunRules rules, ColourOf colour,
                   std::vector<std::uint8_t>& pixels) {
    std::int16_t x = 0;
    std::int64_t words = 0;
    for (;;) {
        std::uint8_t head[4];  // skip, count: both signed 16-bit
        if (!ReadExact(f, head, sizeof head)) return RunStatus::Truncated;
        const std::int16_t skip = LoadI16LE(head);
        const std::int16_t count = LoadI16LE(head + 2);
        if (rules == RunRules::CappedRuns && (skip > kMaxVerdataRun || count > kMaxVerdataRun)) return RunStatus::RunTooLong;
        words += 2 + std::max<std::int64_t>(count, 0);
        if (words > kMaxLineWords) return RunStatus::LineTooLong;
        x = static_cast<std::int16_t>(x + skip);
        if (count > 0) {
            pixels.resize(2 * static_cast<std::size_t>(count));
            if (!ReadExact(f, pixels.data(), pixels.size())) return RunStatus::Truncated;
            DrawRun(target, x, y, pixels.data(), count, colour);
        }
        x = static_cast<std::int16_t>(x + count);
        if (rules == RunRules::RunEndCheck && x > width + 1) return RunStatus::RunPastWidth;
        if (count == 0) return RunStatus::Done;
    }
}

Bitmap& Target(ProgramState& state) { return DrawsToFrame(state) ? state.FrameBitmap : state.Picture; }

// Positions ART.MUL at ArtOffset; false when there is no valid offset or it lies outside the file.
bool SeekArtRecord(ProgramState& state) {
    return state.ArtOffsetValid && SeekFile(state.Files.Art.get(), state.ArtOffset);
}

bool WithinBounds(const ArtRecordSize& size, const DecodeRules& rules) {
    return size.read && size.width >= rules.minSide && size.height >= rules.minSide && size.width <= rules.maxSide &&
           size.height <= rules.maxSide;
}

// A record that fails its bounds or ends broken, reported as the rules say.
PictureOutcome Broken(ProgramState& state) {
    if (state.rules.failure == BoundsFailure::NoPictureFlag) {
        state.NoPicture = true;
        return {PictureOutcome::Kind::NoPictureDefined, {}};
    }
    return ReportIllegalFileSize(state);
}

}  // namespace

std::uint32_t ArtColour(std::uint16_t pixel) {
    return UnpackPixel16(pixel, [](std::uint32_t v) { return v * 255 / 31; });
}

std::uint32_t VerdataColour(std::uint16_t pixel) {
    return UnpackPixel16(pixel, [](std::uint32_t v) { return v * 8; });
}

ArtRecordSize ReadArtRecordSize(std::FILE* f) {
    ArtRecordSize size;
    std::uint8_t b[4];  // width, height: signed 16-bit
    if (!ReadExact(f, b, sizeof b)) return size;
    const auto tableStart = TellFile(f);
    if (!tableStart) return size;
    size.read = true;
    size.width = LoadI16LE(b);
    size.height = LoadI16LE(b + 2);
    size.tableStart = *tableStart;
    return size;
}

RunStatus DrawArtLines(std::FILE* f, const ArtRecordSize& size, Bitmap& target, RunRules rules, ColourOf colour) {
    if (size.height <= 0) return RunStatus::Done;
    // The lineStart table, read as far as the file goes; a line whose entry is
    // missing ends the decoding there.
    std::vector<std::uint8_t> table(2 * static_cast<std::size_t>(size.height));
    if (!SeekFile(f, size.tableStart)) return RunStatus::Truncated;
    const std::size_t tableLines = std::fread(table.data(), 1, table.size(), f) / 2;
    const std::int64_t runData = size.tableStart + 2 * static_cast<std::int64_t>(size.height);

    std::vector<std::uint8_t> pixels;
    bool pastWidth = false;
    for (int y = 0; y < size.height; ++y) {
        if (static_cast<std::size_t>(y) >= tableLines) return RunStatus::Truncated;
        // lineStart is signed: a line 32768 words or more into the run data cannot be reached.
        const std::int16_t lineStart = LoadI16LE(table.data() + 2 * y);
        if (!SeekFile(f, runData + 2 * static_cast<std::int64_t>(lineStart))) return RunStatus::Truncated;
        switch (const RunStatus line = DrawLine(f, y, size.width, target, rules, colour, pixels)) {
            case RunStatus::Done: break;
            case RunStatus::RunPastWidth: pastWidth = true; break;
            case RunStatus::Truncated:
            case RunStatus::RunTooLong:
            case RunStatus::LineTooLong: return line;
        }
    }
    return pastWidth ? RunStatus::RunPastWidth : RunStatus::Done;
}

PictureOutcome ReportIllegalFileSize(ProgramState& state) {
    state.messages->Error(kIllegalFileSize);
    return {PictureOutcome::Kind::Message, kIllegalFileSize};
}

bool DrawsToFrame(const ProgramState& state) { return state.rules.frameTarget && state.DrawToFrameBitmap; }

Bitmap NewFrameCanvas() { return Bitmap(300, 300, PixelFormat::Bits15); }

void FinishPicture(Bitmap& picture, const ArtRecordSize& size) { picture.SetSize(size.width, size.height); }

void FinishFrame(ProgramState& state, Bitmap&& canvas) {
    canvas.SetSize(kFrameWidth, kFrameHeight);
    state.FrameBitmap = std::move(canvas);
}

bool ReadArtIndexEntry(ProgramState& state, std::int32_t n) {
    std::FILE* f = state.Files.ArtIdx.get();
    const std::int64_t at = kStaticArtIndexStart + static_cast<std::int64_t>(kArtIndexEntrySize) * n;
    const auto offset = SeekFile(f, at) ? ReadI32LE(f) : std::nullopt;
    state.ArtOffsetValid = offset.has_value();
    if (offset) state.ArtOffset = *offset;
    return state.ArtOffsetValid;
}

void ResetPicture(ProgramState& state) { state.Picture = Bitmap::Blank(); }

PictureOutcome ShowArtPicture(ProgramState& state) {
    if (!DrawsToFrame(state)) ResetPicture(state);
    // No index entry, or an offset outside ART.MUL: nothing to show and no message.
    if (!SeekArtRecord(state)) return {};
    const auto header = ReadU32LE(state.Files.Art.get());
    if (!header) return {};
    if (*header != 0) return DecodeStaticArt(state);
    if (state.rules.diamondForHeaderZero) return DecodeDiamondTile(state);
    return {};
}

PictureOutcome DecodeStaticArt(ProgramState& state) {
    state.NoPicture = false;
    std::FILE* f = state.Files.Art.get();
    // A record that ends inside its size counts as failing its bounds.
    const ArtRecordSize size = ReadArtRecordSize(f);
    if (!WithinBounds(size, state.rules)) return Broken(state);
    const bool toFrame = DrawsToFrame(state);
    Bitmap canvas = toFrame ? NewFrameCanvas() : Bitmap();
    Bitmap& target = toFrame ? canvas : state.Picture;
    const RunStatus status = DrawArtLines(f, size, target, state.rules.runs, ArtColour);
    // Stopped inside the record: like a bounds failure, the picture is not cut and a
    // frame being drawn is dropped, so FrameBitmap keeps the previous one.
    if (status != RunStatus::Done && status != RunStatus::RunPastWidth) return Broken(state);
    if (toFrame) FinishFrame(state, std::move(canvas));
    else FinishPicture(state.Picture, size);
    // A run past width + 1: every line was drawn and cut, yet the record counts as broken.
    if (status == RunStatus::RunPastWidth) return Broken(state);
    return {PictureOutcome::Kind::Shown, {}};
}

PictureOutcome DecodeDiamondTile(ProgramState& state) {
    if (!SeekArtRecord(state)) return {};
    std::array<std::uint8_t, 2 * kDiamondPixels> raw;
    const int available = static_cast<int>(std::fread(raw.data(), 2, kDiamondPixels, state.Files.Art.get()));
    Bitmap& target = Target(state);
    // Row y <= 22 holds 2y values from x = 100 - y; row y >= 23 holds 90 - 2y from x = 55 + y.
    int used = 0;
    for (int y = 1; y <= kDiamondRows && used < available; ++y) {
        const int count = std::min(y <= 22 ? 2 * y : 90 - 2 * y, available - used);
        DrawRun(target, y <= 22 ? 100 - y : 55 + y, y, raw.data() + 2 * used, count, ArtColour);
        used += count;
    }
    if (available < kDiamondPixels) return Broken(state);
    return {PictureOutcome::Kind::Shown, {}};
}

}  // namespace tess
