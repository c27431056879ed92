#pragma once
// The demo data set: a complete, deterministic set of full-size data files drawn
// by our own code, for trying the programs out, for tests and for benchmarks.
//
// Files written: fileloc.cfg (five bare file names), TILEDATA.MUL (16384 static
// records), ARTIDX.MUL and ART.MUL (pictures for most tiles), VERDATA.MUL (art
// patches, one tile-data entry, animation blocks) and animdata.mul (2048 blocks).
// The same bytes on every run.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tess {

// Writes the demo data set into `dir`, creating it when needed; existing files of
// the same names are replaced. The files are written together (WriteFileSet): a
// failure while writing leaves none of them changed. False with *error set when the
// set was not written. `progress`, when given, hears now and then how many of the
// tiles are drawn.
bool WriteSampleDataSet(const std::string& dir, std::string* error,
                        const std::function<void(int done, int total)>& progress = {});

// The first of the set's file names (sample::kDataFileNames) that `dir` already
// holds, as anything: a file, a link, a folder.
std::optional<std::string> FirstDataFileIn(const std::string& dir);

namespace sample {

// The names of the files the demo set writes.
inline constexpr std::array<const char*, 6> kDataFileNames{"ART.MUL",     "ARTIDX.MUL",   "TILEDATA.MUL",
                                                           "VERDATA.MUL", "animdata.mul", "fileloc.cfg"};

// Tiles worth looking at in the demo set.
// ART.MUL records whose header is 0: no picture, no message.
inline constexpr std::array<std::int32_t, 3> kHeaderZeroTiles{0, 1000, 9000};
// Tiles from here to the last have the ARTIDX.MUL entry 0xFFFFFFFF and the name "unused".
inline constexpr std::int32_t kFirstUnusedTile = 16243;
// The one broken record: a fence 251 pixels wide, beyond the 250 the editor accepts.
inline constexpr std::int32_t kBrokenTile = 4100;
// A tile whose name has all 20 characters ("black iron longsword").
inline constexpr std::int32_t kTwentyCharacterName = 11754;
// A name with an 8-bit character: "caf\xE9 table".
inline constexpr std::int32_t kEightBitName = 8452;

// VERDATA.MUL: file id 4 art patches (the channels of the original rotated), in index order.
inline constexpr std::array<std::int32_t, 9> kArtPatchedTiles{2, 2000, 4700, 6000, 9000, 9500, 10500, 11000, 12000};
// Patched twice: the second patch (two channel turns) is the one shown.
inline constexpr std::int32_t kTwicePatchedTile = 9500;
// Marked by a file id 3 entry only: there is no patched picture to show.
inline constexpr std::int32_t kTileDataPatchedTile = 7000;

// Animations: runs of consecutive tiles, the first (the record's tile) flagged "Animation".
inline constexpr std::int32_t kTorchTile = 16192;           // 8 frames
inline constexpr std::int32_t kSpareTorchTile = 16200;      // animated only by a VERDATA.MUL block (frames -8..-1)
inline constexpr std::int32_t kWindmillTile = 16201;        // 12 frames
inline constexpr std::int32_t kBallTile = 16213;            // 8 frames, delay 3; its block is patched twice (delay 4, then the winner: delay 1)
inline constexpr std::int32_t kFlagTile = 16221;            // 8 frames; patched to wave backwards, faster
inline constexpr std::int32_t kWaterWheelTile = 16229;      // 8 frames
inline constexpr std::int32_t kPendulumFirstFrame = 16237;  // 6 frames; the record sits on the third (offsets -2..3)
inline constexpr std::int32_t kPendulumTile = kPendulumFirstFrame + 2;

}  // namespace sample
}  // namespace tess
