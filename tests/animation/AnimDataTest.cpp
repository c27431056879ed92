#include "animation/AnimData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimDataFile.h"
#include "datafiles/Verdata.h"
#include "platform/FileHandle.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(AnimRecordTest, FieldsSitWhereTheFileKeepsThem) {
    Bytes bytes(kAnimRecordSize, 0);
    bytes[0] = 0x7F;   // frame 0: +127
    bytes[1] = 0x80;   // frame 1: -128
    bytes[2] = 0xFF;   // frame 2: -1
    bytes[63] = 0x05;  // frame 63: +5
    bytes[64] = 0xAA;  // reserved
    bytes[65] = 9;     // frame count
    bytes[66] = 3;     // delay
    bytes[67] = 0xBB;  // reserved

    const AnimRecord r = AnimRecord::FromBytes(std::span<const std::uint8_t, kAnimRecordSize>(bytes.data(), kAnimRecordSize));
    EXPECT_EQ(r.frameOffsets[0], 127);
    EXPECT_EQ(r.frameOffsets[1], -128);
    EXPECT_EQ(r.frameOffsets[2], -1);
    EXPECT_EQ(r.frameOffsets[63], 5);
    EXPECT_EQ(r.reserved64, 0xAA);
    EXPECT_EQ(r.frameCount, 9);
    EXPECT_EQ(r.frameDelay, 3);
    EXPECT_EQ(r.reserved67, 0xBB);
    const auto back = r.ToBytes();
    EXPECT_EQ(Bytes(back.begin(), back.end()), bytes);
}

TEST(AnimBlockTest, KeepsTheHeaderAndEachSlotInPlace) {
    Bytes bytes(kAnimBlockSize, 0);
    for (std::uint8_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i);  // not interpreted
    for (std::size_t s = 0; s < 8; ++s) {
        bytes[4 + 68 * s] = static_cast<std::uint8_t>(-static_cast<int>(s));  // first offset: -s
        bytes[4 + 68 * s + 65] = static_cast<std::uint8_t>(s + 1);           // count: s + 1
    }
    const AnimBlock block = AnimBlock::FromBytes(std::span<const std::uint8_t, kAnimBlockSize>(bytes.data(), kAnimBlockSize));
    EXPECT_EQ(block.header, (std::array<std::uint8_t, 4>{0xF0, 0xF1, 0xF2, 0xF3}));
    for (std::size_t s = 0; s < 8; ++s) {
        EXPECT_EQ(block.records[s].frameOffsets[0], -static_cast<int>(s)) << s;
        EXPECT_EQ(block.records[s].frameCount, s + 1) << s;
    }
    const auto back = block.ToBytes();
    EXPECT_EQ(Bytes(back.begin(), back.end()), bytes);
}

TEST(AnimDataTest, TileMapsToBlockSlotAndRecordOffset) {
    struct Case {
        std::int32_t tile, block;
        std::size_t slot;
        std::int64_t offset;
    };
    for (const Case& c : {Case{0, 0, 0, 4}, Case{7, 0, 7, 480}, Case{9, 1, 1, 620}, Case{16383, 2047, 7, 1122236}}) {
        EXPECT_EQ(AnimBlockOf(c.tile), c.block) << c.tile;
        EXPECT_EQ(AnimSlotOf(c.tile), c.slot) << c.tile;
        EXPECT_EQ(AnimRecordOffset(c.tile), c.offset) << c.tile;
    }
    EXPECT_EQ(AnimRecordOffset(16383) + static_cast<std::int64_t>(kAnimRecordSize),
              static_cast<std::int64_t>(kAnimBlockCount * kAnimBlockSize));
}

TEST(FifthConfigLineTest, TakesTheFifthLineAsItStands) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"1\n2\n3\n4\n anim data.mul \t\n6\n", " anim data.mul \t"},
        {"1\r\n2\r\n3\r\n4\r\nanimdata.mul\r\n", "animdata.mul"},
        {"1\r2\r3\r4\ranimdata.mul", "animdata.mul"},  // CR alone, and no line end after the last
        {"1\n\r3\n4\n5\n", "5"},                      // LF then CR: two line ends, an empty second line
        {"1\n2\n3\n4\n\n", ""},                       // an empty fifth line is still a line
        {"1\n2\n3\n4\n", std::nullopt},
        {"1\n2\n3\n4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, fifth] : cases) EXPECT_EQ(FifthConfigLine(text), fifth) << text;
}

// animdata.mul and VERDATA.MUL files with chosen records animated.
class ListAnimatedTilesTest : public testing::Test {
protected:
    static void Animate(Bytes& file, std::size_t blockStart, std::size_t slot, std::uint8_t count) {
        file[blockStart + 4 + 68 * slot + 65] = count;
    }
    FileHandle Open(const std::string& name, const Bytes& bytes) {
        WriteFileBytes(dir / name, bytes);
        FileHandle f;
        EXPECT_TRUE(f.Open((dir / name).c_str(), "rb"));
        return f;
    }

    TempDir dir;
};

TEST_F(ListAnimatedTilesTest, ListsAnimDataThenEachPatchedBlockInIndexOrder) {
    // animdata.mul: three whole blocks and half of a fourth.
    Bytes anim(3 * kAnimBlockSize + kAnimBlockSize / 2, 0);
    Animate(anim, 0, 2, 1);                   // tile 2: one frame, all offsets 0
    anim[4 + 68 * 3] = 5;                      // tile 3: an offset but no frame count
    Animate(anim, 2 * kAnimBlockSize, 0, 4);  // tile 16
    Animate(anim, 2 * kAnimBlockSize, 7, 4);  // tile 23
    Animate(anim, 3 * kAnimBlockSize, 1, 4);  // tile 25, in the block cut short: not there

    // VERDATA.MUL: block 2 patched twice, an art entry, and block 9 cut short by the end of the file.
    Bytes data(2 * kAnimBlockSize + 100, 0);
    Animate(data, 0, 0, 2);              // first copy of block 2: tile 16 (tile 23 not animated)
    Animate(data, kAnimBlockSize, 5, 2);  // second copy: tile 21
    const auto dataStart = static_cast<std::uint32_t>(4 + 4 * kVerdataEntrySize);
    const std::vector<VerdataEntry> entries{
        {kFileIdAnim, 2, dataStart, 548, 1},
        {kFileIdArt, 2, dataStart, 548, 1},
        {kFileIdAnim, 2, dataStart + 548, 548, 1},
        {kFileIdAnim, 9, dataStart + 2 * 548, 548, 1},
    };
    Bytes verdata(dataStart, 0);
    verdata.insert(verdata.end(), data.begin(), data.end());

    FileHandle animFile = Open("animdata.mul", anim);
    FileHandle verdataFile = Open("VERDATA.MUL", verdata);
    EXPECT_EQ(ListAnimatedTiles(animFile.get(), verdataFile.get(), entries), (std::vector<std::int64_t>{2, 16, 23, 16, 21}));
    // Without VERDATA.MUL, or without animdata.mul, the other file's tiles alone.
    EXPECT_EQ(ListAnimatedTiles(animFile.get(), nullptr, entries), (std::vector<std::int64_t>{2, 16, 23}));
    EXPECT_EQ(ListAnimatedTiles(nullptr, verdataFile.get(), entries), (std::vector<std::int64_t>{16, 21}));
}

}  // namespace
}  // namespace tess
