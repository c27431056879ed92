#pragma once
// TILEDATA.MUL's static section: 37-byte records, 32 to a block behind a
// 4-byte block header, from offset 428032 to the end of the file.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tess {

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

    // The characters before the first zero byte, at most 20, as the code page bytes they are.
    std::string Name() const;
    // Stores up to 20 code page bytes, zero-padded.
    void SetName(const std::string& text);

    // The name as UTF-8 text: its bytes read in the Windows-1252 code page.
    std::string NameText() const;
    // Stores UTF-8 text as the name, in the code page. False, with the name unchanged,
    // when the text is longer than 20 characters, is not UTF-8, or holds a character
    // that a name cannot hold (one outside the code page, or a zero, which would end it).
    bool SetNameText(std::string_view utf8);

    static TileRecord FromBytes(std::span<const std::uint8_t, kTileRecordSize> bytes);
    std::array<std::uint8_t, kTileRecordSize> ToBytes() const;

    bool operator==(const TileRecord&) const = default;
};

// File offset of record N (N >= 0): 428036 + 37*N + 4*(N div 32).
std::int64_t TileRecordOffset(std::int32_t n);

// Number of whole records in a TILEDATA.MUL of the given size.
std::int32_t TileRecordCount(std::int64_t fileSize);

// The record of 37 bytes at f's position. Nothing on a short read (or a closed f).
std::optional<TileRecord> ReadTileRecord(std::FILE* f);

// Reads every whole static record of TILEDATA.MUL in file order, calling visit(N, record).
// Returns the number of records read.
std::int32_t ScanTileRecords(std::FILE* f, const std::function<void(std::int32_t, const TileRecord&)>& visit);

// Record N: seek 428036, 37*N forward, 4*(N div 32) forward, read. Nothing when
// the file holds no whole record N.
std::optional<TileRecord> ReadTileRecordAt(std::FILE* f, std::int32_t n);

}  // namespace tess
