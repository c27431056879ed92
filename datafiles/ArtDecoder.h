#pragma once
// ARTIDX.MUL and the run-length art records (StaticArtRecord) of ART.MUL.
//
// ARTIDX.MUL: 12-byte entries (offset, length, extra); static tile N's entry is at
// 196608 + 12*N. A StaticArtRecord: 32-bit header (0 = no picture), signed 16-bit
// width and height, a signed 16-bit lineStart per line (in words from the start
// of the run data), then runs of (skip, count, count pixels); count 0 ends a line.
// Pixel16: red bits 10-14, green 5-9, blue 0-4, bit 15 ignored.

#include <cstdint>

namespace tess {

struct ProgramState;

inline constexpr std::int64_t kStaticArtIndexStart = 196608;
inline constexpr int kArtIndexEntrySize = 12;

// Colour of a Pixel16 as drawn from ART.MUL: each channel v*255/31.
std::uint32_t ArtColour(std::uint16_t pixel);
// Colour of a Pixel16 as the version-data path draws it: each channel v*8.
std::uint32_t VerdataColour(std::uint16_t pixel);

// Reads tile N's offset into state.ArtOffset. An entry beyond the end of
// ARTIDX.MUL leaves ArtOffset unchanged and marks it invalid (state.ArtOffsetValid).
bool ReadArtIndexEntry(ProgramState& state, std::int32_t n);

// Shows the record at ArtOffset on the current target (picture or FrameBitmap).
void ShowArtPicture(ProgramState& state);

// Decodes the record whose header has just been read, from ART.MUL's position.
void DecodeStaticArt(ProgramState& state);

// The picture becomes the blank 300 x 300 picture.
void ResetPicture(ProgramState& state);

// (Static-only program) a raw 44-row diamond tile at ArtOffset, 1012 pixels.
void DecodeDiamondTile(ProgramState& state);

}  // namespace tess
