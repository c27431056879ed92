/*
 * Checks how TILEDATA.MUL records are located, decoded and rewritten. TileRecordOffset and
 * TileRecordCount map between record numbers and file sizes, and TileRecord converts between its
 * fields and 37 raw bytes that include a 20-byte name. ScanTileRecords and ReadCurrentTile read
 * through the open handle, while WriteTileRecord rewrites one record by path. The write tests
 * compare the whole file before and after and inject faults at a chosen call through
 * FaultyFileOps. On POSIX systems they also cover a read-only file and a lock held by another
 * writer.
 */
#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>
#include <vector>

#include "tests/datafiles/DataFixtures.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/FaultyFileOps.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tess::test {
namespace {

// Records are 37 bytes in blocks of 32, with 4 bytes between blocks. Record 31 is at 428036 + 31 ×
// 37 = 429183 and record 32 at 429183 + 37 + 4 = 429224. Record 16383, the last of block 511, is
// at 428036 + 16383 × 37 + 511 × 4 = 1036251.
TEST(TileRecordTest, OffsetsSkipTheBlockHeaders) {
    EXPECT_EQ(TileRecordOffset(0), 428036);
    EXPECT_EQ(TileRecordOffset(31), 429183);
    EXPECT_EQ(TileRecordOffset(32), 429224);
    EXPECT_EQ(TileRecordOffset(16383), 1036251);
}

// A size counts only records that end inside it. 428073 = 428036 + 37 holds one record. 429220
// holds 32, and 429224 adds only the next block's 4 bytes. 429261 = 429224 + 37 is where record 32
// first fits. Sizes up to 428072, including 0, give 0.
TEST(TileRecordTest, CountIsTheWholeRecordsTheScanReads) {
    const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {
        {0, 0}, {428036, 0}, {428072, 0}, {428073, 1},
        {429220, 32},  // one full block
        {429224, 32},  // and the next block's header
        {429260, 32}, {429261, 33}, {1036288, 16384}, {428036 + 37 * 5 + 10, 5}};
    for (const auto& [size, count] : cases) EXPECT_EQ(TileRecordCount(size), count) << "size " << size;
    // Sizes produced by TileDataFile must count back to the number of records requested, on both
    // sides of block boundaries.
    for (std::int32_t records : {0, 1, 31, 32, 33, 64, 100})
        EXPECT_EQ(TileRecordCount(static_cast<std::int64_t>(TileDataFile(records).size())), records);
}

// Filling the bytes with 1 to 37 shows each field's offset: flags at 0 to 3, weight 4, layer 5,
// opaque6 6 to 8, tileClass 9, gump 10 and 11, opaque12 12, hue 13, opaque14 14 and 15, height 16,
// and the name from 17. ToBytes must return the same 37 bytes.
TEST(TileRecordTest, FieldsAreLittleEndianInFieldOrder) {
    Bytes raw(37);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i + 1);
    std::array<std::uint8_t, 37> bytes;
    std::copy(raw.begin(), raw.end(), bytes.begin());
    const TileRecord r = TileRecord::FromBytes(bytes);
    EXPECT_EQ(r.flags, 0x04030201u);
    EXPECT_EQ(r.weight, 5);
    EXPECT_EQ(r.layer, 6);
    EXPECT_EQ(r.opaque6, (std::array<std::uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ(r.tileClass, 10);
    EXPECT_EQ(r.gump, 0x0C0B);
    EXPECT_EQ(r.opaque12, 13);
    EXPECT_EQ(r.hue, 14);
    EXPECT_EQ(r.opaque14, (std::array<std::uint8_t, 2>{15, 16}));
    EXPECT_EQ(r.height, 17);
    EXPECT_EQ(r.ToBytes(), bytes);

    TileRecord g;
    g.gump = 0x1234;
    g.flags = 0x80000000u;  // bit 31: the top bit of byte 3
    const auto out = g.ToBytes();
    EXPECT_EQ(out[10], 0x34);
    EXPECT_EQ(out[11], 0x12);
    EXPECT_EQ(out[3], 0x80);
    EXPECT_EQ(out[0], 0);
}

// Name ends at the first zero byte or after 20 bytes. SetName truncates longer text and zero-fills
// the rest of the name field, so after "stone" (bytes 17 to 21) bytes 22 to 36 are 0.
TEST(TileRecordTest, NameRule) {
    TileRecord r;
    r.SetName("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(r.Name(), "abcdefghijklmnopqrst");  // 20 characters, no terminator
    r.SetName("stone");
    const auto bytes = r.ToBytes();
    EXPECT_EQ(r.Name(), "stone");
    for (std::size_t i = 22; i < 37; ++i) EXPECT_EQ(bytes[i], 0) << i;
    r.name = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(r.Name(), "ab");
}

// Names as text: UTF-8 outside, Windows-1252 bytes in the record, 20 characters whatever their UTF-8 length.
TEST(TileRecordTest, NameTextIsStoredInTheCodePage) {
    // é becomes byte 0xE9 and € becomes 0x80 in Windows-1252, and NameText converts them back.
    TileRecord r;
    ASSERT_TRUE(r.SetNameText("caf\u00e9 \u20ac5"));
    EXPECT_EQ(r.Name(), "caf\xE9 \x80" "5");
    EXPECT_EQ(r.NameText(), "caf\u00e9 \u20ac5");

    const std::string twenty = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\u00e9";  // 40 bytes of UTF-8
        return s;
    }();
    ASSERT_TRUE(r.SetNameText(twenty));
    EXPECT_EQ(r.Name(), std::string(20, '\xE9'));
    EXPECT_EQ(r.NameText(), twenty);

    r.SetName("kept");
    // Each refusal leaves the name as it was. The refused texts are 21 characters, a character
    // outside Windows-1252, an embedded zero byte, and a lone 0xE9 byte that is not valid UTF-8.
    for (const std::string& refused : {twenty + "e", std::string("\u4e00"), std::string("a\0b", 3), std::string("\xE9")}) {
        EXPECT_FALSE(r.SetNameText(refused)) << refused;
        EXPECT_EQ(r.Name(), "kept");
    }
}

// The parameters are a record count and a number of extra bytes after the last record, too few to
// form another record.
class ScanTest : public ::testing::TestWithParam<std::tuple<std::int32_t, std::size_t>> {};

TEST_P(ScanTest, VisitsEveryWholeRecordInOrder) {
    const auto [records, tail] = GetParam();
    DataFixture fx;
    fx.OpenTileData(TileDataFile(records, tail));
    std::int32_t expected = 0;
    // The callback must see every record number from 0 upward exactly once with its matching
    // NumberedTile, and the scan returns how many it visited.
    const std::int32_t read = ScanTileRecords(fx.state.Files.TileData.get(), [&](std::int32_t n, const TileRecord& r) {
        EXPECT_EQ(n, expected);
        EXPECT_EQ(r, NumberedTile(n));
        ++expected;
    });
    EXPECT_EQ(read, records);
    EXPECT_EQ(expected, records);
}

// 0 records with 36 tail bytes is a file of 428072 bytes, one short of a record.
INSTANTIATE_TEST_SUITE_P(Sizes, ScanTest,
                         ::testing::Values(std::make_tuple(0, 0), std::make_tuple(0, 36), std::make_tuple(1, 0),
                                           std::make_tuple(31, 0), std::make_tuple(32, 0), std::make_tuple(33, 0),
                                           std::make_tuple(40, 20), std::make_tuple(64, 36),
                                           std::make_tuple(16384, 0)));

// With no TILEDATA.MUL open the scan returns 0 without calling the callback, so a null callback is
// accepted here.
TEST(ScanTest, ClosedFileReadsNothing) {
    DataFixture fx;
    EXPECT_EQ(ScanTileRecords(fx.state.Files.TileData.get(), nullptr), 0);
}

// Records 0, 31, 32 and 39 cover both sides of the first block boundary. A failed read of a
// partial, too-high or negative record number must keep the last tile read.
TEST(ReadTileRecordTest, ReadsRecordNAcrossBlocksAndKeepsCurrentTileOnShortRead) {
    DataFixture fx;
    fx.OpenTileData(TileDataFile(40, 20));
    for (std::int32_t n : {0, 31, 32, 39}) {
        ASSERT_TRUE(ReadCurrentTile(fx.state, n));
        EXPECT_EQ(fx.state.CurrentTile, NumberedTile(n));
    }
    // Record 40 is partial: no record, CurrentTile unchanged.
    EXPECT_FALSE(ReadCurrentTile(fx.state, 40));
    EXPECT_FALSE(ReadCurrentTile(fx.state, 16384));
    EXPECT_FALSE(ReadCurrentTile(fx.state, -1));
    EXPECT_EQ(fx.state.CurrentTile, NumberedTile(39));
}

// Each test starts from 40 records plus 20 tail bytes and a record whose name and gump differ from
// every NumberedTile, so any write shows up in the file's bytes.
class WriteTileRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = TileDataFile(40, 20);
        fx.OpenTileData(original);
        record = NumberedTile(7);
        record.SetName("written");
        record.gump = 0xBEEF;
    }
    // Reads the file by path rather than through the state's read handle, so the check sees what
    // reached the disk.
    Bytes FileNow() const { return ReadFileBytes(fx.state.Files.TileDataPath); }

    DataFixture fx;
    Bytes original;
    TileRecord record;
};

// After each write only the 37 bytes at TileRecordOffset(n) may differ. The file is restored
// before the next number so every comparison starts from the original.
TEST_F(WriteTileRecordTest, ChangesOnlyTheRecordsBytes) {
    for (std::int32_t n : {0, 31, 32, 39}) {
        ASSERT_EQ(WriteTileRecord(fx.state, n, record), TileWriteResult::Written);
        Bytes expected = original;
        const auto bytes = record.ToBytes();
        std::copy(bytes.begin(), bytes.end(), expected.begin() + TileRecordOffset(n));
        EXPECT_EQ(FileNow(), expected) << "tile " << n;
        // The read handle is open again and sees the new record.
        ASSERT_TRUE(ReadCurrentTile(fx.state, n));
        EXPECT_EQ(fx.state.CurrentTile, record);
        WriteFileBytes(fx.state.Files.TileDataPath, original);
    }
    EXPECT_TRUE(fx.messages.messages.empty());
}

// 40 is the partial record, 16384 lies past the file and -1 is negative. Each is refused before
// anything is written, with its own message, and the read handle stays open.
TEST_F(WriteTileRecordTest, RefusesTileWithoutWholeRecord) {
    for (std::int32_t n : {40, 16384, -1}) {
        EXPECT_EQ(WriteTileRecord(fx.state, n, record), TileWriteResult::NoSuchRecord);
        EXPECT_TRUE(fx.state.Files.TileData.IsOpen());
    }
    EXPECT_EQ(FileNow(), original);
    EXPECT_EQ(fx.Errors(), (std::vector<std::string>{"tile 40 has no record in TILEDATA.MUL; nothing was written",
                                                     "tile 16384 has no record in TILEDATA.MUL; nothing was written",
                                                     "tile -1 has no record in TILEDATA.MUL; nothing was written"}));
}

// One injected fault: which operation fails and on which call, the expected result and messages,
// whether the record reached the disk, and whether the read handle is open afterwards.
struct FaultCase {
    const char* label;
    FileOp op;
    int call;
    TileWriteResult result;
    std::vector<std::string> messages;
    bool written;   // the record reached the file
    bool openAfter;  // the read handle is open afterwards
};

class WriteTileFaultTest : public WriteTileRecordTest, public ::testing::WithParamInterface<FaultCase> {};

// Open call 1 is the update open and call 2 the reopen for reading, so a failed reopen comes after
// the record is on disk and leaves the handle closed. The file size must hold in every case; the
// contents are compared only where nothing was written.
TEST_P(WriteTileFaultTest, ReportsEachFaultWithItsResultAndHandleState) {
    const FaultCase& c = GetParam();
    FaultyFileOps ops;
    ops.FailAt(c.op, c.call, false);
    EXPECT_EQ(WriteTileRecord(fx.state, 3, record, ops), c.result);
    std::vector<std::string> messages;
    for (const std::string& m : c.messages) messages.push_back(InFolder(m, fx.dir.Folder()));
    EXPECT_EQ(fx.Errors(), messages);
    EXPECT_EQ(fx.state.Files.TileData.IsOpen(), c.openAfter);
    const Bytes now = FileNow();
    EXPECT_EQ(now.size(), original.size());
    if (!c.written) {
        EXPECT_EQ(now, original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteTileFaultTest,
    ::testing::Values(
        // Nothing was written, so the file is opened read-only again and stays readable.
        FaultCase{"UpdateOpenFails", FileOp::Open, 1, TileWriteResult::CannotOpen, {"cannot create file"}, false, true},
        FaultCase{"ReopenFails", FileOp::Open, 2, TileWriteResult::ReopenFailed, {"TILEDATA.MUL not found\n{dir}/TILEDATA.MUL"}, true, false},
        FaultCase{"WriteFails", FileOp::Write, 1, TileWriteResult::WriteFailed,
                  {"writing TILEDATA.MUL failed; the record may not have been saved"}, false, true},
        FaultCase{"CloseFails", FileOp::Close, 1, TileWriteResult::WriteFailed,
                  {"writing TILEDATA.MUL failed; the record may not have been saved"}, true, true}),
    [](const auto& tc) { return std::string(tc.param.label); });

// For a path that does not exist, the write must neither create the file nor leave a handle open.
TEST_F(WriteTileRecordTest, MissingFileCannotBeOpened) {
    fx.state.Files.TileDataPath = fx.dir / "gone.mul";
    EXPECT_EQ(WriteTileRecord(fx.state, 3, record), TileWriteResult::CannotOpen);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"cannot create file"});
    EXPECT_FALSE(fx.state.Files.TileData.IsOpen());
    EXPECT_FALSE(FileExists(fx.state.Files.TileDataPath));
}

#ifndef _WIN32
// A file made read-only is refused before it is opened for writing, by the superuser
// too (who may write anything), as every writer refuses a read-only VERDATA.MUL; the
// window can still read every record, and not one byte changed.
TEST_F(WriteTileRecordTest, ReadOnlyFileIsRefusedAndStaysReadable) {
    ASSERT_EQ(chmod(fx.state.Files.TileDataPath.c_str(), 0444), 0);
    EXPECT_EQ(WriteTileRecord(fx.state, 3, record), TileWriteResult::ReadOnly);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"TILEDATA.MUL is read-only; TILEDATA.MUL is unchanged"});
    EXPECT_TRUE(ReadCurrentTile(fx.state, 3));
    EXPECT_EQ(fx.state.CurrentTile, NumberedTile(3));
    EXPECT_EQ(FileNow(), original);
}

TEST_F(WriteTileRecordTest, WritesNothingWhileAnotherWriterHoldsTheLock) {
    // LockHolder holds a lock on TILEDATA.MUL's path, as holding() confirms. With lockWait cut to
    // 50 ms the write gives up as Busy, and after Release the same ops write successfully.
    LockHolder other({fx.state.Files.TileDataPath});
    ASSERT_TRUE(other.holding());
    FaultyFileOps ops;
    ops.lockWait = std::chrono::milliseconds(50);
    EXPECT_EQ(WriteTileRecord(fx.state, 3, record, ops), TileWriteResult::Busy);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{"TILEDATA.MUL was not written: another editor or tessarol-cli is "
                                                    "writing to the same data files and did not finish in time"});
    EXPECT_EQ(FileNow(), original);
    EXPECT_TRUE(ReadCurrentTile(fx.state, 3));

    other.Release();
    EXPECT_EQ(WriteTileRecord(fx.state, 3, record, ops), TileWriteResult::Written);
}
#endif

}  // namespace
}  // namespace tess::test
