#pragma once
// TILEDATA.MUL's static section: 37-byte records, 32 to a block behind a
// 4-byte block header, from offset 428032 to the end of the file.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/FileOps.h"

namespace tess {

struct ProgramState;

inline constexpr std::int64_t kStaticSectionStart = 428032;  // header of static block 0
inline constexpr std::int64_t kFirstTileRecord = 428036;
inline constexpr int kTileRecordSize = 37;
inline constexpr int kRecordsPerBlock = 32;

// What the property editor and `tile --set` accept: a name of at most 20 characters
// (all of `name`), and numbers up to the width of their field: 255 for weight,
// layer, height, class and hue, 65535 for gump.
inline constexpr int kTileNameLength = 20;
inline constexpr std::int32_t kMaxByteField = 255;
inline constexpr std::int32_t kMaxGump = 65535;

struct TileRecord {
    std::uint32_t flags = 0;        // bit i: bit (i mod 8) of byte (i div 8)
    std::uint8_t weight = 0;
    std::uint8_t layer = 0;
    std::array<std::uint8_t, 3> opaque6{};
    std::uint8_t tileClass = 0;
    std::uint16_t gump = 0;
    std::uint8_t opaque12 = 0;
    std::uint8_t hue = 0;
    std::array<std::uint8_t, 2> opaque14{};
    std::uint8_t height = 0;
    std::array<char, kTileNameLength> name{};  // not terminated when all 20 are used

    // The characters before the first zero byte, at most 20.
    std::string Name() const;
    // Stores up to 20 characters, zero-padded.
    void SetName(const std::string& text);

    static TileRecord FromBytes(std::span<const std::uint8_t, kTileRecordSize> bytes);
    std::array<std::uint8_t, kTileRecordSize> ToBytes() const;

    bool operator==(const TileRecord&) const = default;
};

// File offset of record N (N >= 0): 428036 + 37*N + 4*(N div 32).
std::int64_t TileRecordOffset(std::int32_t n);

// Number of whole records in a TILEDATA.MUL of the given size.
std::int32_t TileRecordCount(std::int64_t fileSize);

// Reads 37 bytes at the tile data file's position into state.CurrentTile.
// False on a short read (or when the file is not open); CurrentTile is then unchanged.
bool ReadTileRecord(ProgramState& state);

// Reads every whole static record in file order, calling visit(N, CurrentTile).
// Returns the number of records read.
std::int32_t ScanTileRecords(ProgramState& state, const std::function<void(std::int32_t, const TileRecord&)>& visit);

// Record N for the property editor: seek 428036, 37*N forward, 4*(N div 32) forward, read.
bool ReadTileRecordAt(ProgramState& state, std::int32_t n);

enum class TileWriteResult { Written, NoSuchRecord, CannotOpen, WriteFailed, ReopenFailed };

// Writes one record in place through a second opening ("r+b") and reopens the
// file read-only. Refuses (with a message, writing nothing) a tile number that has
// no whole record in the file. Messages: "cannot create file", "TILEDATA.MUL not found".
// A failed write or close is reported as WriteFailed (the file is reopened all the same).
// Opens, writes and closes go through ops.
TileWriteResult WriteTileRecord(ProgramState& state, std::int32_t n, const TileRecord& record,
                                FileOps& ops = SystemFileOps());

}  // namespace tess
