// TILEDATA.MUL's static section as the input (behind the 428032 leading bytes
// that nothing reads): the scan of the load must find exactly the whole records
// that the size says, each at its offset, the property editor's read must find
// each of them, and an in-place write must change that record's 37 bytes and
// nothing else, while a write past the last whole record changes nothing.

#include <algorithm>
#include <span>
#include <vector>

#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

namespace {

// The record whose bytes begin at `offset` of the file; the section is the file from kStaticSectionStart.
TileRecord RecordAt(const std::vector<std::uint8_t>& section, std::int64_t offset) {
    return TileRecord::FromBytes(std::span<const std::uint8_t, kTileRecordSize>(
        section.data() + (offset - kStaticSectionStart), kTileRecordSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile tiledata;
    tiledata.Fill(data, size, kStaticSectionStart);
    std::vector<std::uint8_t> section(data, data + size);
    ProgramState& state = fuzz::StateFor(fuzz::Rules::FullEditor);
    state.Files.TileDataPath = tiledata.Path();
    state.Files.TileData = FileHandle(tiledata.Open());

    std::int32_t expected = 0;
    const std::int32_t scanned = ScanTileRecords(state.Files.TileData.get(), [&](std::int32_t n, const TileRecord& record) {
        if (n != expected++ || record != RecordAt(section, TileRecordOffset(n))) __builtin_trap();
    });
    if (scanned != expected || scanned != TileRecordCount(kStaticSectionStart + static_cast<std::int64_t>(size))) __builtin_trap();
    for (const std::int32_t n : {0, scanned - 1, scanned}) {
        const bool whole = n >= 0 && n < scanned;
        if (ReadCurrentTile(state, n) != whole || (whole && state.CurrentTile != RecordAt(section, TileRecordOffset(n)))) __builtin_trap();
    }

    for (const std::int32_t n : {scanned / 2, scanned}) {
        std::array<std::uint8_t, kTileRecordSize> bytes{};
        std::copy_n(data + size - std::min<std::size_t>(size, kTileRecordSize), std::min<std::size_t>(size, kTileRecordSize), bytes.begin());
        TileRecord record = TileRecord::FromBytes(bytes);
        record.flags ^= 0x80000001u;
        const TileWriteResult result = WriteTileRecord(state, n, record);
        if (n < scanned) {
            const auto written = record.ToBytes();
            std::copy(written.begin(), written.end(), section.begin() + (TileRecordOffset(n) - kStaticSectionStart));
        }
        if (result != (n < scanned ? TileWriteResult::Written : TileWriteResult::NoSuchRecord)) __builtin_trap();
        if (tiledata.ReadFrom(kStaticSectionStart) != section || !tiledata.LeadUntouched() || !state.Files.TileData.IsOpen()) __builtin_trap();
    }
    return 0;
}
