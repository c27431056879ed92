// ART.MUL as the input, the tile's record at offset 0: both programs' decoders,
// the full editor's into the picture box and into the frame bitmap. A full-editor
// picture is the blank one or cut to a record of 1 to 250 pixels a side.

#include "datafiles/ArtDecoder.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile art;
    art.Fill(data, size);
    for (const auto& [program, toFrame] : {std::pair{Program::Tessarol, false}, {Program::Tessarol, true}, {Program::Quelmont, false}}) {
        ProgramState& state = fuzz::StateFor(program);
        state.Files.Art = FileHandle(art.Open());
        state.ArtOffsetValid = true;
        state.DrawToFrameBitmap = toFrame;
        ShowArtPicture(state);
        const Bitmap& shown = toFrame ? state.FrameBitmap : state.Picture;
        if (program == Program::Tessarol && !state.NoPicture && !shown.IsBlankSize() && (shown.Width() > 250 || shown.Height() > 250) &&
            !(toFrame && shown.Width() == 60 && shown.Height() == 100)) __builtin_trap();
    }
    return 0;
}
