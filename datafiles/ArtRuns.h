#pragma once
// The run-length lines of a StaticArtRecord, shared by the ART.MUL decoder and
// the VERDATA.MUL decoder (internal to the data-file core).

#include <cstdint>
#include <cstdio>

#include "platform/Bitmap.h"

namespace tess {

struct ProgramState;

// Records of VERDATA.MUL, and ART.MUL records in the static-only program, are
// refused above this width or height; runs of VERDATA.MUL above kMaxVerdataRun.
inline constexpr int kMaxRecordSize = 1024;
inline constexpr int kMaxVerdataRun = 1000;

// The width and height of a record and where its lineStart table begins.
struct ArtRecordSize {
    bool read = false;  // false: the file ended before width and height
    int width = 0;
    int height = 0;
    std::int64_t tableStart = 0;
};

// Reads width and height at the current position of f.
ArtRecordSize ReadArtRecordSize(std::FILE* f);

enum class RunRules {
    RunEndCheck,  // a line whose runs end beyond width + 1 marks the record broken (full editor, ART.MUL)
    Unchecked,    // no test of the run ends (static-only program, ART.MUL)
    CappedRuns,   // a skip or count above 1000 stops the decoding (VERDATA.MUL)
};

enum class RunStatus {
    Done,
    RunPastWidth,  // some line ran beyond width + 1; every line was still drawn
    Truncated,     // the file ended (or could not be positioned) inside the record
    RunTooLong,    // a skip or count above 1000
    LineTooLong,   // a line ran on past kMaxLineWords: broken like a truncated record
};

// An honest line of the widest record any decoder takes (1024 pixels) holds at most
// 1026 runs and 1025 pixels, some 3100 words. A line that runs on far beyond that can
// only be drawing over itself with negative skips; unbounded, a crafted record whose
// lines all start on one long chain of such runs would be read once per line.
inline constexpr std::int64_t kMaxLineWords = 16384;

using ColourOf = std::uint32_t (*)(std::uint16_t pixel);

// Draws every line of the record onto target, pixel (x, y) for each run value.
// Stops at once on Truncated, RunTooLong and LineTooLong, leaving what was drawn.
RunStatus DrawArtLines(std::FILE* f, const ArtRecordSize& size, Bitmap& target, RunRules rules, ColourOf colour);

// Shows "illegal file size" through the message seam and returns that outcome.
struct PictureOutcome;
PictureOutcome ReportIllegalFileSize(ProgramState& state);

// Whether the decoders draw into FrameBitmap: DrawToFrameBitmap is set and the rules have a frame target.
bool DrawsToFrame(const ProgramState& state);

// The surface a frame is drawn on before it is cut to 60 x 100: 300 x 300, 15 bits, white.
Bitmap NewFrameCanvas();

// The last step of a decoding: the picture is cut to the record's size, a frame to 60 x 100.
void FinishPicture(Bitmap& picture, const ArtRecordSize& size);
void FinishFrame(ProgramState& state, Bitmap&& canvas);

}  // namespace tess
