// A picture made from the input, encoded, then read back by the ART.MUL decoders
// of both programs and by the VERDATA.MUL decoder: every opaque pixel must come
// back as its 15-bit value and every transparent one as the white background.
// The decoders draw on a 300 x 300 surface: beyond it everything reads white.

#include <algorithm>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/Verdata.h"
#include "fuzz/FuzzSupport.h"
#include "platform/LittleEndian.h"

using namespace tess;

namespace {

constexpr std::uint32_t kWhite15 = 0x7FFF;

std::uint32_t Pack15(std::uint32_t c) {
    return ((c & 0xFF) >> 3) << 10 | ((c >> 8 & 0xFF) >> 3) << 5 | (c >> 16 & 0xFF) >> 3;
}

// Two bits of a byte choose black, white (both transparent), a near-white opaque
// colour or a colour from the byte itself.
std::uint32_t InputColour(std::uint8_t b) {
    switch (b & 3) {
        case 0: return kBlack;
        case 1: return kWhite;
        case 2: return Rgb(250, 250, 250);
        default: return Rgb(b, static_cast<std::uint8_t>(b * 3), static_cast<std::uint8_t>(b * 7)) | 0x010000;
    }
}

Bitmap Decode(const std::vector<std::uint8_t>& record, fuzz::Rules program, bool viaVerdata) {
    static fuzz::InputFile file;
    ProgramState& state = fuzz::StateFor(program);
    if (viaVerdata) {
        // A count of 1, then one entry: tile 0's picture, just behind the index.
        std::vector<std::uint8_t> verdata;
        for (const std::uint32_t field : {1u, kFileIdArt, kStaticBlockBase, 24u, static_cast<std::uint32_t>(record.size()), 0u}) {
            AppendU32LE(verdata, field);
        }
        verdata.insert(verdata.end(), record.begin(), record.end());
        file.Fill(verdata);
        state.Files.Verdata = FileHandle(file.Open());
        ShowVerdataPicture(state, state.SelectedTile);
    } else {
        file.Fill(record);
        state.Files.Art = FileHandle(file.Open());
        state.ArtOffsetValid = true;
        ShowArtPicture(state);
        if (state.NoPicture) __builtin_trap();
    }
    return state.Picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // The pixels repeat the input, at most 2 pixels per input byte (but always one
    // whole line): the work per input grows with the input, not with chance.
    const int width = 1 + (data[0] | data[1] << 8) % 1024;
    const int pixels = static_cast<int>(std::min<std::size_t>(size, 4096)) * 2;
    const int height = std::max(1, std::min(1 + (data[2] | (data[3] & 3) << 8) % 1024, pixels / width));
    Bitmap picture(width, height, PixelFormat::Bits24);
    std::vector<std::uint32_t> expected;
    std::size_t at = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = InputColour(at < size ? data[at] : static_cast<std::uint8_t>(x * 5 + y));
            at = at + 1 < size ? at + 1 : 4;
            picture.SetPixel(x, y, colour);
            const bool drawn = x < 300 && y < 300 && colour != kBlack && colour != kWhite;
            expected.push_back(drawn ? Pack15(colour) : kWhite15);
        }
    }
    std::vector<std::uint8_t> record;
    if (EncodeStaticArtRecord(picture, record) != EncodeError::None) return 0;

    // The VERDATA.MUL decoder refuses runs above 1000 pixels.
    std::vector<Bitmap> decoded{Decode(record, fuzz::Rules::StaticOnly, false)};
    if (width <= 1000) decoded.push_back(Decode(record, fuzz::Rules::StaticOnly, true));
    if (width <= 250 && height <= 250) decoded.push_back(Decode(record, fuzz::Rules::FullEditor, false));
    for (const Bitmap& shown : decoded) {
        if (shown.Width() != width || shown.Height() != height || shown.Raw() != expected) __builtin_trap();
    }
    return 0;
}
