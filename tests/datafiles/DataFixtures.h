#pragma once
// Byte fixtures for the data-file tests: little-endian byte building, art
// records, TILEDATA.MUL, ARTIDX.MUL/ART.MUL and VERDATA.MUL images, and a state
// whose files are opened from a scratch folder.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/TileData.h"
#include "datafiles/Verdata.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFiles.h"

namespace tess::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>(v >> 16));
}
// 16-bit words, little-endian: the unit of an art record's size, table and runs.
inline Bytes Words(std::initializer_list<int> words) {
    Bytes b;
    for (int w : words) Put16(b, w);
    return b;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One run of a line: skip, then the pixels (count = pixels.size()).
struct ArtRun {
    int skip = 0;
    std::vector<std::uint16_t> pixels;
};

// A StaticArtRecord: header, width, height, the lineStart table, then each line's
// runs followed by the end run (0, 0).
inline Bytes ArtRecord(std::uint32_t header, int width, int height, const std::vector<std::vector<ArtRun>>& lines) {
    Bytes runs;
    std::vector<int> starts;
    for (const auto& line : lines) {
        starts.push_back(static_cast<int>(runs.size() / 2));
        for (const ArtRun& r : line) {
            Put16(runs, r.skip);
            Put16(runs, static_cast<int>(r.pixels.size()));
            for (std::uint16_t p : r.pixels) Put16(runs, p);
        }
        Put16(runs, 0);
        Put16(runs, 0);
    }
    Bytes b;
    Put32(b, header);
    Put16(b, width);
    Put16(b, height);
    for (int s : starts) Put16(b, s);
    return b + runs;
}

// A record of the given size whose every line is one run of `width` pixels of one colour
// (width * height must stay within the 32767 words that lineStart reaches).
inline Bytes SolidArtRecord(int width, int height, std::uint16_t pixel) {
    std::vector<std::vector<ArtRun>> lines(static_cast<std::size_t>(height),
                                        {ArtRun{0, std::vector<std::uint16_t>(static_cast<std::size_t>(width), pixel)}});
    return ArtRecord(255, width, height, lines);
}

// A record with one pixel per line, at (y mod width, y): any size fits the
// format's signed lineStart table (run data within 32767 words).
inline Bytes DiagonalArtRecord(int width, int height, std::uint16_t pixel) {
    std::vector<std::vector<ArtRun>> lines;
    for (int y = 0; y < height; ++y) lines.push_back({ArtRun{y % width, {pixel}}});
    return ArtRecord(255, width, height, lines);
}

// A record whose lines all start on one chain of `runs` runs that each step back as
// far as they draw (skip -2, two red pixels left of the picture, so nothing shows),
// ended by (0, 0) only after all of them.
inline Bytes EndlessLinesRecord(int width, int height, int runs) {
    Bytes b = Words({255, 0, width, height});
    for (int y = 0; y < height; ++y) Put16(b, 0);
    for (int i = 0; i < runs; ++i)
        for (const int word : {-2, 2, 0x7C00, 0x7C00}) Put16(b, word);
    Put16(b, 0);
    Put16(b, 0);
    return b;
}

// A test tile record whose every field tells its number.
inline TileRecord NumberedTile(std::int32_t n) {
    TileRecord r;
    r.flags = 0x01000000u * static_cast<std::uint32_t>(n % 251) + static_cast<std::uint32_t>(n);
    r.weight = static_cast<std::uint8_t>(n);
    r.gump = static_cast<std::uint16_t>(n * 3);
    r.height = static_cast<std::uint8_t>(n >> 8);
    r.SetName("tile " + std::to_string(n));
    return r;
}

// TILEDATA.MUL with `records` numbered records; the leading section and the block
// headers are filled with 0xEE so that a read of them shows; `tail` extra bytes
// (a partial record) follow.
inline Bytes TileDataFile(std::int32_t records, std::size_t tail = 0) {
    Bytes b(static_cast<std::size_t>(kStaticSectionStart), 0xEE);
    for (std::int32_t n = 0; n < records; ++n) {
        if (n % kRecordsPerBlock == 0) b.insert(b.end(), 4, 0xEE);
        const auto bytes = NumberedTile(n).ToBytes();
        b.insert(b.end(), bytes.begin(), bytes.end());
    }
    if (tail > 0 && records % kRecordsPerBlock == 0) b.insert(b.end(), 4, 0xEE);
    b.insert(b.end(), tail, 0x55);
    return b;
}

// ARTIDX.MUL and ART.MUL: records placed one after another in ART.MUL (after a
// 16-byte lead, so that no record lies at offset 0), entries for the tiles given.
struct ArtFiles {
    Bytes art = Bytes(16, 0xAA);
    std::map<std::int32_t, std::uint32_t> offsets;

    std::uint32_t Add(std::int32_t tile, const Bytes& record) {
        const auto at = static_cast<std::uint32_t>(art.size());
        offsets[tile] = at;
        art.insert(art.end(), record.begin(), record.end());
        return at;
    }
    // Index entries up to the highest tile given; tiles without a record point at 0xFFFFFFFF.
    Bytes Index() const {
        const std::int32_t tiles = offsets.empty() ? 0 : offsets.rbegin()->first + 1;
        Bytes b(static_cast<std::size_t>(kStaticArtIndexStart), 0);
        for (std::int32_t n = 0; n < tiles; ++n) {
            const auto it = offsets.find(n);
            Put32(b, it == offsets.end() ? 0xFFFFFFFFu : it->second);
            Put32(b, 0);  // length: not read
            Put32(b, 1);  // extra: not read
        }
        return b;
    }
};

struct VerdataItem {
    std::uint32_t fileId = 0;
    std::uint32_t blockId = 0;
    Bytes data;
};

// VERDATA.MUL: the count, the entries, then each item's data in order.
inline Bytes VerdataFile(const std::vector<VerdataItem>& items) {
    Bytes b;
    Put32(b, static_cast<std::uint32_t>(items.size()));
    auto offset = static_cast<std::uint32_t>(4 + kVerdataEntrySize * items.size());
    for (const auto& item : items) {
        Put32(b, item.fileId);
        Put32(b, item.blockId);
        Put32(b, offset);
        Put32(b, static_cast<std::uint32_t>(item.data.size()));
        Put32(b, 1);
        offset += static_cast<std::uint32_t>(item.data.size());
    }
    for (const auto& item : items) b.insert(b.end(), item.data.begin(), item.data.end());
    return b;
}

// A scratch folder, messages and a state under either rule set.
// `text` with every "{dir}" replaced by `folder` (without a separator at its end): a
// message that names a path in a scratch folder.
inline std::string InFolder(std::string text, std::string folder) {
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size()))
        text.replace(at, 5, folder);
    return text;
}

struct DataFixture {
    explicit DataFixture(const DecodeRules& rules = kFullEditorRules) : state(messages, rules) {}

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir / name;
        WriteFileBytes(path, bytes);
        return path;
    }
    // Writes ARTIDX.MUL and ART.MUL and opens both in the state.
    void OpenArt(const ArtFiles& files) {
        EXPECT_TRUE(state.Files.Art.Open(Write("ART.MUL", files.art).c_str(), "rb"));
        EXPECT_TRUE(state.Files.ArtIdx.Open(Write("ARTIDX.MUL", files.Index()).c_str(), "rb"));
    }
    void OpenVerdata(const Bytes& bytes) {
        EXPECT_TRUE(state.Files.Verdata.Open(Write("VERDATA.MUL", bytes).c_str(), "rb"));
    }
    void OpenTileData(const Bytes& bytes) {
        state.Files.TileDataPath = Write("TILEDATA.MUL", bytes);
        EXPECT_TRUE(state.Files.TileData.Open(state.Files.TileDataPath.c_str(), "rb"));
    }

    // Frame mode as the frame strip sets it, with a previous frame and a picture
    // box content that a decoder must leave alone where it draws nothing.
    void EnterFrameMode() {
        previousFrame = Bitmap(60, 100, PixelFormat::Bits15);
        previousFrame.SetPixel(1, 1, kBlack);
        boxPicture = Bitmap(7, 7, PixelFormat::Bits24);
        state.FrameBitmap = previousFrame;
        state.Picture = boxPicture;
        state.DrawToFrameBitmap = true;
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages) {
            EXPECT_EQ(m.kind, RecordedMessage::Kind::Box);
            EXPECT_EQ(m.caption, "ERROR");
            texts.push_back(m.text);
        }
        return texts;
    }

    TempDir dir;
    RecordingMessages messages;
    ProgramState state;
    Bitmap previousFrame, boxPicture;
};

}  // namespace tess::test
