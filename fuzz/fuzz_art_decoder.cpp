// ART.MUL as the input, the tile's record at offset 0: both rule sets' decoders,
// the full editor's into the picture box and into the frame bitmap.

#include <cstdlib>

#include "datafiles/ArtDecoder.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

namespace {

void Decode(const std::uint8_t* data, std::size_t size, const DecodeRules& rules, bool toFrame) {
    SilentMessages messages;
    ProgramState state(messages, rules);
    state.Files.Art = FileHandle(fuzz::FileOf(data, size));
    state.ArtOffset = 0;
    state.ArtOffsetValid = true;
    state.DrawToFrameBitmap = toFrame;
    ShowArtPicture(state);
    // A picture is the blank one or cut to a record within the rules' largest side.
    const Bitmap& shown = toFrame ? state.FrameBitmap : state.Picture;
    if (!state.NoPicture && !shown.IsBlankSize() && !shown.IsEmpty() &&
        (shown.Width() > rules.maxSide || shown.Height() > rules.maxSide) &&
        !(toFrame && shown.Width() == 60 && shown.Height() == 100)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(data, size, kFullEditorRules, false);
    Decode(data, size, kFullEditorRules, true);
    Decode(data, size, kStaticOnlyRules, false);
    return 0;
}
