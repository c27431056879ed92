// ART.MUL as the input, the tile's record at offset 0: both programs' decoders,
// the full editor's into the picture box and into the frame bitmap.

#include <cstdlib>

#include "datafiles/ArtDecoder.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

namespace {

void Decode(const std::uint8_t* data, std::size_t size, Program program, bool toFrame) {
    SilentMessages messages;
    ProgramState state(messages, program);
    state.Files.Art = FileHandle(fuzz::FileOf(data, size));
    state.ArtOffset = 0;
    state.ArtOffsetValid = true;
    state.DrawToFrameBitmap = toFrame;
    ShowArtPicture(state);
    // A full-editor picture is the blank one or cut to a record of 1 to 250 pixels a side.
    const Bitmap& shown = toFrame ? state.FrameBitmap : state.Picture;
    if (program == Program::Tessarol && !state.NoPicture && !shown.IsBlankSize() && !shown.IsEmpty() &&
        (shown.Width() > 250 || shown.Height() > 250) && !(toFrame && shown.Width() == 60 && shown.Height() == 100)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(data, size, Program::Tessarol, false);
    Decode(data, size, Program::Tessarol, true);
    Decode(data, size, Program::Quelmont, false);
    return 0;
}
