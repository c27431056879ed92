// TILEDATA.MUL's static section as the input (behind the 428032 leading bytes
// that nothing reads): the scan of the load must find exactly the whole records
// that the size says, the property editor's read must find each of them, and an
// in-place write must change that record's 37 bytes and nothing else, while a
// write past the last whole record changes nothing.

#include <algorithm>
#include <span>
#include <vector>

#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchPath tiledata;
    std::vector<std::uint8_t> file(static_cast<std::size_t>(kStaticSectionStart), 0);
    file.insert(file.end(), data, data + size);
    SilentMessages messages;
    ProgramState state(messages);
    state.Files.TileDataPath = tiledata.Write(file.data(), file.size());
    state.Files.TileData.Open(state.Files.TileDataPath.c_str(), "rb");

    std::int32_t expected = 0;
    const std::int32_t scanned = ScanTileRecords(state.Files.TileData.get(), [&](std::int32_t n, const TileRecord&) {
        if (n != expected++) __builtin_trap();
    });
    if (scanned != expected || scanned != TileRecordCount(static_cast<std::int64_t>(file.size()))) __builtin_trap();
    for (const std::int32_t n : {0, scanned - 1, scanned}) {
        if (ReadTileRecordAt(state.Files.TileData.get(), n).has_value() != (n >= 0 && n < scanned)) __builtin_trap();
    }

    for (const std::int32_t n : {scanned / 2, scanned}) {
        TileRecord record = TileRecord::FromBytes(std::span<const std::uint8_t, kTileRecordSize>(
            file.data() + file.size() - std::min<std::size_t>(file.size(), kTileRecordSize), kTileRecordSize));
        record.flags ^= 0x80000001u;
        const TileWriteResult result = WriteTileRecord(state, n, record);
        std::vector<std::uint8_t> want = file;
        if (n < scanned) {
            const auto bytes = record.ToBytes();
            std::copy(bytes.begin(), bytes.end(), want.begin() + TileRecordOffset(n));
        }
        if (result != (n < scanned ? TileWriteResult::Written : TileWriteResult::NoSuchRecord)) __builtin_trap();
        if (fuzz::ReadAll(state.Files.TileDataPath) != want || !state.Files.TileData.IsOpen()) __builtin_trap();
        file = want;
    }
    return 0;
}
