// VERDATA.MUL as the input: the index read that marks the tile list, then the
// patched picture of the last marked tile (tile 0 when none is marked), into the
// picture box and into the frame bitmap. No picture is ever wider or taller than
// the 1024 pixels the decoder takes.

#include "datafiles/Verdata.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile verdata;
    verdata.Fill(data, size);
    ProgramState& state = fuzz::StateFor(fuzz::Rules::FullEditor);
    state.Files.VerdataPath = verdata.Path();
    ReadVerdataIndex(state, [&](std::int32_t row) {
        if (row < 0 || row > 16384) __builtin_trap();
        state.SelectedTile = row;
    });
    for (const bool toFrame : {false, true}) {
        state.DrawToFrameBitmap = toFrame;
        ShowVerdataPicture(state, state.SelectedTile);
        if (state.Picture.Width() > 1024 || state.Picture.Height() > 1024) __builtin_trap();
    }
    return 0;
}
