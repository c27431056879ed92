// ART.MUL as the input, the tile's record at offset 0: both programs' decoders,
// the full editor's into the frame bitmap and into the picture box. A frame is cut
// to 60 x 100; a full-editor picture is the blank one or cut to a record of 1 to
// 250 pixels a side; a record the full editor shows whole, the static-only program
// shows alike or refuses.

#include "datafiles/ArtDecoder.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

namespace {

ProgramState& Show(const fuzz::InputFile& art, fuzz::Rules program, bool toFrame) {
    ProgramState& state = fuzz::StateFor(program);
    state.Files.Art = FileHandle(art.Open());
    state.ArtOffsetValid = true;
    state.DrawToFrameBitmap = toFrame;
    ShowArtPicture(state);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile art;
    art.Fill(data, size);
    const Bitmap& frame = Show(art, fuzz::Rules::FullEditor, true).FrameBitmap;
    if (!frame.IsEmpty() && (frame.Width() != 60 || frame.Height() != 100)) __builtin_trap();
    const ProgramState& full = Show(art, fuzz::Rules::FullEditor, false);
    if (!full.Picture.IsBlankSize() && (full.Picture.Width() > 250 || full.Picture.Height() > 250)) __builtin_trap();
    const Bitmap& other = Show(art, fuzz::Rules::StaticOnly, false).Picture;
    if (!full.NoPicture && !full.Picture.IsBlankSize() && !other.IsBlankSize() && other != full.Picture) __builtin_trap();
    return 0;
}
