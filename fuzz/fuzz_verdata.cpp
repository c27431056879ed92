// VERDATA.MUL as the input: the index read that marks the tile list, then the
// patched picture of every marked tile (at most a few), into the picture box
// and into the frame bitmap.

#include <vector>

#include "datafiles/Verdata.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchPath verdata;
    SilentMessages messages;
    ProgramState state(messages);
    state.Files.VerdataPath = verdata.Write(data, size);
    std::vector<std::int32_t> rows;
    ReadVerdataIndex(state, [&](std::int32_t row) {
        if (row < 0 || row > 16384) __builtin_trap();
        if (rows.size() < 4) rows.push_back(row);
    });
    rows.push_back(0);
    for (const std::int32_t row : rows) {
        state.DrawToFrameBitmap = false;
        ShowVerdataPicture(state, row);
        state.DrawToFrameBitmap = true;
        ShowVerdataPicture(state, row);
    }
    return 0;
}
