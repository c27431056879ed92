/*
 * Tests LoadAnimationSection, ReadEffectiveBlock, LoadAnimRecord and RefreshAnimationSection
 * against animdata.mul images and VERDATA.MUL anim block copies built in a scratch folder. The
 * fixture makes that folder the working directory, writes fileloc.cfg into it, and returns to the
 * old directory afterwards. Each test writes animdata.mul and opens VERDATA.MUL through the
 * DataFixture before loading. Animated tiles are listed first in animdata.mul order and then in
 * VERDATA.MUL entry order, with repeats kept. For a block patched more than once the last copy is
 * the one read, and a failed load leaves an earlier successful load in place.
 */
#include "animation/AnimSection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animation/AnimEdit.h"
#include "tests/datafiles/DataFixtures.h"

namespace tess::test {
namespace {

// An animdata.mul image of `blocks` zeroed blocks, with records set by tile number.
struct AnimFile {
    // Every byte starts at zero, so any record not Set has frame count 0.
    explicit AnimFile(std::size_t blocks) : bytes(blocks * kAnimBlockSize, 0) {}
    AnimFile& Set(std::int32_t tile, std::uint8_t count, std::uint8_t delay = 1, std::int8_t firstOffset = 0) {
        // AnimRecordOffset gives the tile's byte position in a whole file, and returning *this
        // lets Set calls chain.
        return SetAt(static_cast<std::size_t>(AnimRecordOffset(tile)), count, delay, firstOffset);
    }
    // A record at a byte position of its own (a block copy inside VERDATA.MUL data).
    AnimFile& SetAt(std::size_t record, std::uint8_t count, std::uint8_t delay, std::int8_t firstOffset) {
        // Only three bytes of a record are written: the first frame offset at byte 0 (as its
        // two's-complement bit pattern), the frame count at 65 and the delay at 66. All other
        // bytes stay zero.
        bytes[record] = static_cast<std::uint8_t>(firstOffset);
        bytes[record + 65] = count;
        bytes[record + 66] = delay;
        return *this;
    }
    Bytes bytes;
};

// A block copy for VERDATA.MUL whose slot `slot` is animated with `count` frames.
Bytes BlockCopy(std::size_t slot, std::uint8_t count, std::uint8_t delay = 1, std::int8_t firstOffset = 0) {
    AnimFile f(1);
    // The record sits after the block header at its slot. With 8 records a block, slot 1 of a copy
    // for block 2 stands for tile 17, and slot 0 of a copy for block 3 stands for tile 24.
    f.SetAt(kAnimBlockHeaderSize + kAnimRecordSize * slot, count, delay, firstOffset);
    return f.bytes;
}

// A scratch folder as working directory, with fileloc.cfg naming animdata.mul on its fifth line.
class AnimSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old working directory is kept so TearDown can return to it once the scratch folder
        // is no longer needed.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(fx.dir.Folder());
        // Only the fifth line matters to these loads: the failure cases use a, b, c and d for the
        // others and still load.
        Config("ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\nanimdata.mul\n");
        // A non-empty VerdataPath counts as the main data load having run; the failure test clears
        // it to show the load refusing without it.
        fx.state.Files.VerdataPath = fx.dir / "VERDATA.MUL";
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    void Config(const std::string& text) { fx.Write("fileloc.cfg", Bytes(text.begin(), text.end())); }
    // InOrder keeps insertion order and duplicates, so a tile animated in several places appears
    // once for each place.
    std::vector<std::int64_t> Listed() const { return anim.animatedTiles.InOrder(); }

    DataFixture fx;
    AnimationState anim;

private:
    std::filesystem::path previous_;
};

TEST_F(AnimSectionTest, ListsAnimDataThenPatchesAndTheLastPatchOfABlockWins) {
    // Four blocks: tile 2 in block 0, and tiles 17 and 20 in block 2. Tile 17 carries count 3,
    // delay 2 and first offset -1.
    fx.Write("animdata.mul", AnimFile(4).Set(2, 1).Set(17, 3, 2, -1).Set(20, 4).bytes);
    // Block 2 (tiles 16..23) patched twice, between them an art entry and block 3 once.
    fx.OpenVerdata(VerdataFile({{kFileIdAnim, 2, BlockCopy(1, 5, 7, 3)},
                                {kFileIdArt, kStaticBlockBase + 1, SolidArtRecord(1, 1, 0)},
                                {kFileIdAnim, 3, BlockCopy(0, 2)},
                                {kFileIdAnim, 2, BlockCopy(4, 6, 9, -2)}}));
    ASSERT_TRUE(LoadAnimationSection(fx.state, anim));
    EXPECT_TRUE(anim.loaded);
    EXPECT_TRUE(fx.messages.messages.empty());
    // Tile 20 animated in animdata.mul and in the second copy: listed twice.
    EXPECT_EQ(Listed(), (std::vector<std::int64_t>{2, 17, 20, 17, 24, 20}));
    // Only the three anim entries enter the patch table, in file order. The art entry is skipped,
    // so index 1 is the block 3 copy.
    ASSERT_EQ(anim.patchTable.size(), 3u);
    EXPECT_EQ(anim.patchTable[1].blockId, 3u);

    // Contains takes text and matches only the plain decimal form of a listed tile. A leading
    // zero, a sign, a trailing space, an empty string or a number too large for 64 bits all miss.
    for (const char* text : {"2", "17", "20", "24"}) EXPECT_TRUE(anim.animatedTiles.Contains(text)) << text;
    for (const char* text : {"3", "017", "+2", "-2", "", "2 ", "99999999999999999999"})
        EXPECT_FALSE(anim.animatedTiles.Contains(text)) << text;

    // Block 2 reads from the later of its two copies, patchTable[2].
    const EffectiveBlock b2 = ReadEffectiveBlock(fx.state, anim, 2);
    EXPECT_TRUE(b2.fromVerdata);
    EXPECT_EQ(b2.offset, anim.patchTable[2].offset);
    // Block 2 as the second copy has it: tile 17, animated in animdata.mul and the first copy, is not here.
    EXPECT_EQ(LoadAnimRecord(fx.state, anim, 17), AnimRecord{});
    const AnimRecord r20 = LoadAnimRecord(fx.state, anim, 20);
    EXPECT_EQ(r20.frameCount, 6);
    EXPECT_EQ(r20.frameDelay, 9);
    EXPECT_EQ(r20.frameOffsets[0], -2);

    // Block 0 has no copy, so it comes from animdata.mul, where record 2 is tile 2.
    const EffectiveBlock b0 = ReadEffectiveBlock(fx.state, anim, 0);
    EXPECT_FALSE(b0.fromVerdata);
    EXPECT_EQ(b0.block.records[2].frameCount, 1);
}

TEST_F(AnimSectionTest, MapsTilesToTheirRecordsInAFullFile) {
    // A file of kAnimBlockCount blocks; tile 16383 is slot 7 of block 2047, the last record.
    fx.Write("animdata.mul", AnimFile(kAnimBlockCount).Set(0, 1, 1, 1).Set(9, 2, 2, 2).Set(16383, 3, 3, -3).bytes);
    ASSERT_TRUE(LoadAnimationSection(fx.state, anim));  // VERDATA.MUL not open: an empty table
    EXPECT_TRUE(anim.patchTable.empty());
    EXPECT_EQ(Listed(), (std::vector<std::int64_t>{0, 9, 16383}));
    for (const std::int32_t tile : {0, 9, 16383}) {
        const AnimRecord r = LoadAnimRecord(fx.state, anim, tile);
        EXPECT_EQ(r.frameCount, tile == 0 ? 1 : tile == 9 ? 2 : 3) << tile;
        // Set used the same number for count and first offset on tiles 0 and 9, so for them the
        // first offset equals the frame count.
        EXPECT_EQ(r.frameOffsets[0], tile == 16383 ? -3 : r.frameCount) << tile;
    }
    // No VERDATA copy replaces block 2047, so it starts at 2047 * 548 = 1121756 bytes into
    // animdata.mul.
    EXPECT_EQ(ReadEffectiveBlock(fx.state, anim, 2047).offset, 2047 * 548);
}

TEST_F(AnimSectionTest, BlocksCutShortReadAsNoAnimation) {
    // animdata.mul ends in the middle of block 1; the VERDATA.MUL copy of block 5 ends early.
    Bytes anim1 = AnimFile(2).Set(0, 2).Set(9, 4).Set(15, 4).bytes;
    // One and a half blocks: block 0 is whole and block 1 is cut, so tiles 9 and 15 in block 1
    // read as not animated and are not listed.
    anim1.resize(kAnimBlockSize + kAnimBlockSize / 2);
    fx.Write("animdata.mul", anim1);
    Bytes shortCopy = BlockCopy(0, 7);
    // 300 bytes is less than a block. The copy still gets a patch table entry, but block 5 (tiles
    // 40 to 47) reads as an empty AnimBlock, and tile 200 lies in block 25, past the end of
    // animdata.mul.
    shortCopy.resize(300);
    fx.OpenVerdata(VerdataFile({{kFileIdAnim, 5, shortCopy}}));
    ASSERT_TRUE(LoadAnimationSection(fx.state, anim));
    EXPECT_EQ(Listed(), (std::vector<std::int64_t>{0}));
    ASSERT_EQ(anim.patchTable.size(), 1u);
    for (const std::int32_t tile : {9, 15, 40, 200}) EXPECT_EQ(LoadAnimRecord(fx.state, anim, tile), AnimRecord{}) << tile;
    EXPECT_EQ(ReadEffectiveBlock(fx.state, anim, 5).block, AnimBlock{});
    EXPECT_EQ(LoadAnimRecord(fx.state, anim, 0).frameCount, 2);
}

TEST_F(AnimSectionTest, AFailedLoadChangesNothingAndAFailedRepeatKeepsThePreviousLoad) {
    fx.Write("animdata.mul", AnimFile(1).Set(3, 2).bytes);
    fx.OpenVerdata(VerdataFile({{kFileIdAnim, 1, BlockCopy(5, 1)}}));
    const std::string verdataPath = fx.state.Files.VerdataPath;
    struct Case {
        const char* what;
        std::string config;
        bool mainLoadRun;
    };
    // Each case must fail with the single plain kAnimLoadFailed message: no main load (an empty
    // VerdataPath), a fileloc.cfg without a fifth line, a fifth line naming a missing file, and a
    // fifth line with a leading space, which is used as written.
    const Case failures[] = {
        {"before the main load", "a\nb\nc\nd\nanimdata.mul\n", false},
        {"a four-line fileloc.cfg", "a\nb\nc\nd\n", true},
        {"animdata.mul missing", "a\nb\nc\nd\nmissing.mul\n", true},
        {"the fifth line is not trimmed", "a\nb\nc\nd\n animdata.mul\n", true},
    };
    const auto failAll = [&] {
        for (const Case& c : failures) {
            SCOPED_TRACE(c.what);
            fx.messages.messages.clear();
            Config(c.config);
            // An empty VerdataPath stands for the main data load not having run. The path is
            // restored after the loop so the later load can apply the patch.
            fx.state.Files.VerdataPath = c.mainLoadRun ? verdataPath : "";
            EXPECT_FALSE(LoadAnimationSection(fx.state, anim));
            EXPECT_EQ(fx.messages.messages, (std::vector<RecordedMessage>{{RecordedMessage::Kind::Plain, kAnimLoadFailed, {}}}));
        }
        fx.state.Files.VerdataPath = verdataPath;
    };

    // Failing before any success leaves everything empty and animdata.mul unopened.
    failAll();
    EXPECT_FALSE(anim.loaded);
    EXPECT_FALSE(fx.state.Files.AnimData.IsOpen());
    EXPECT_TRUE(Listed().empty());

    // A fifth line with no newline after it is accepted. Tile 13 comes from the VERDATA copy of
    // block 1 at slot 5.
    Config("a\nb\nc\nd\nanimdata.mul");
    ASSERT_TRUE(LoadAnimationSection(fx.state, anim));
    // The open FILE handle is kept to show that a failed repeat neither closes nor reopens
    // animdata.mul.
    std::FILE* handle = fx.state.Files.AnimData.get();
    const std::vector<std::int64_t> listed = Listed();
    EXPECT_EQ(listed, (std::vector<std::int64_t>{3, 13}));

    failAll();
    EXPECT_TRUE(anim.loaded);
    EXPECT_EQ(fx.state.Files.AnimData.get(), handle);
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(anim.patchTable.size(), 1u);
    EXPECT_EQ(LoadAnimRecord(fx.state, anim, 3).frameCount, 2);
    EXPECT_EQ(LoadAnimRecord(fx.state, anim, 13).frameCount, 1);

    // No fileloc.cfg at all: the platform's report of the failed open, and still nothing changes.
    std::filesystem::remove(fx.dir / "fileloc.cfg");
    fx.messages.messages.clear();
    // Without fileloc.cfg the message kind is Platform instead of the plain load-failed text.
    EXPECT_FALSE(LoadAnimationSection(fx.state, anim));
    ASSERT_EQ(fx.messages.messages.size(), 1u);
    EXPECT_EQ(fx.messages.messages[0].kind, RecordedMessage::Kind::Platform);
    EXPECT_EQ(Listed(), listed);
}

TEST_F(AnimSectionTest, RefreshReadsTheFilesAsTheyAreNow) {
    fx.Write("animdata.mul", AnimFile(1).Set(1, 1).bytes);
    RefreshAnimationSection(fx.state, anim);  // not loaded: nothing to refresh
    EXPECT_TRUE(Listed().empty());
    ASSERT_TRUE(LoadAnimationSection(fx.state, anim));
    fx.OpenVerdata(VerdataFile({{kFileIdArt, kStaticBlockBase, SolidArtRecord(1, 1, 0)}, {kFileIdAnim, 0, BlockCopy(6, 1)}}));
    // Refresh after VERDATA.MUL is opened rereads both files; tile 6 comes from the new copy of
    // block 0.
    RefreshAnimationSection(fx.state, anim);
    EXPECT_EQ(Listed(), (std::vector<std::int64_t>{1, 6}));
    ASSERT_EQ(anim.patchTable.size(), 1u);
    // The expected offset counts a 4-byte header, both index entries and the art record's bytes
    // ahead of the anim copy.
    EXPECT_EQ(anim.patchTable[0].offset, 4u + 2 * kVerdataEntrySize + SolidArtRecord(1, 1, 0).size());
}

}  // namespace
}  // namespace tess::test
