#pragma once
// ARTIDX.MUL and the run-length art records (StaticArtRecord) of ART.MUL.
//
// ARTIDX.MUL: 12-byte entries (offset, length, extra); static tile N's entry is at
// 196608 + 12*N. A StaticArtRecord: 32-bit header (0 = no picture), signed 16-bit
// width and height, a signed 16-bit lineStart per line (in words from the start
// of the run data), then runs of (skip, count, count pixels); count 0 ends a line.
// Pixel16: red bits 10-14, green 5-9, blue 0-4, bit 15 ignored.

#include <cstdint>
#include <limits>
#include <string>

#include "datafiles/ArtRuns.h"

namespace tess {

struct ProgramState;

inline constexpr std::int64_t kStaticArtIndexStart = 196608;
inline constexpr int kArtIndexEntrySize = 12;

// What a record that fails its bounds, or ends broken, leads to.
enum class BoundsFailure {
    NoPictureFlag,    // NoPicture is set and nothing is said; the selection writes "No picture defined"
    IllegalFileSize,  // the message "illegal file size"
};

// The rules by which the ART.MUL decoders read a record. Each program hands its
// own set to its state; the decoders never ask which program runs.
struct DecodeRules {
    int maxSide;                 // a width or height above this fails the bounds
    int minSide;                 // a width or height below this fails them (kNoLowerBound: none)
    RunRules runs;               // RunEndCheck or Unchecked
    bool diamondForHeaderZero;   // header 0: a raw 44-row diamond tile instead of nothing
    BoundsFailure failure;
    bool frameTarget;            // DrawToFrameBitmap sends the decoding into FrameBitmap
};

inline constexpr int kNoLowerBound = std::numeric_limits<std::int16_t>::min();

// Sides of 1 to 250, runs that end by width + 1, nothing for header 0, broken
// records flagged through NoPicture, and frames for the frame strip.
inline constexpr DecodeRules kFullEditorRules{250, 1, RunRules::RunEndCheck, false, BoundsFailure::NoPictureFlag, true};
// Sides up to 1024 with no lower bound, no run-end test, diamonds for header 0,
// "illegal file size" for a broken record, and the picture box as the only target.
inline constexpr DecodeRules kStaticOnlyRules{kMaxRecordSize, kNoLowerBound, RunRules::Unchecked, true,
                                              BoundsFailure::IllegalFileSize, false};

inline constexpr const char* kIllegalFileSize = "illegal file size";

// What showing a picture came to. A message has already gone through the message
// seam when the outcome says so; the caller need not look for it there.
struct PictureOutcome {
    enum class Kind {
        Shown,             // a picture was drawn (a record's, or a diamond tile)
        Blank,             // nothing to show: the blank picture, or FrameBitmap as it was
        NoPictureDefined,  // the record failed its bounds: NoPicture is set
        Message,           // a message was shown; `message` holds its text
    };
    Kind kind = Kind::Blank;
    std::string message;
    bool operator==(const PictureOutcome&) const = default;
};

// Colour of a Pixel16 as drawn from ART.MUL: each channel v*255/31.
std::uint32_t ArtColour(std::uint16_t pixel);
// Colour of a Pixel16 as the version-data path draws it: each channel v*8.
std::uint32_t VerdataColour(std::uint16_t pixel);

// Reads tile N's offset into state.ArtOffset. An entry beyond the end of
// ARTIDX.MUL leaves ArtOffset unchanged and marks it invalid (state.ArtOffsetValid).
bool ReadArtIndexEntry(ProgramState& state, std::int32_t n);

// Shows the record at ArtOffset on the current target (picture or FrameBitmap).
PictureOutcome ShowArtPicture(ProgramState& state);

// Decodes the record whose header has just been read, from ART.MUL's position.
PictureOutcome DecodeStaticArt(ProgramState& state);

// The picture becomes the blank 300 x 300 picture.
void ResetPicture(ProgramState& state);

// A raw 44-row diamond tile at ArtOffset, 1012 pixels (rules with diamondForHeaderZero).
PictureOutcome DecodeDiamondTile(ProgramState& state);

}  // namespace tess
