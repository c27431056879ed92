// A picture made from the input, encoded, then read back by the ART.MUL decoders
// of both programs and by the VERDATA.MUL decoder: every opaque pixel must come
// back as its 15-bit value and every transparent one as the white background.
// The decoders draw on a 300 x 300 surface: beyond it everything reads white.

#include <vector>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/Verdata.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

namespace {

constexpr std::uint32_t kWhite15 = 0x7FFF;

std::uint32_t Pack15(std::uint32_t c) {
    return ((c & 0xFF) >> 3) << 10 | ((c >> 8 & 0xFF) >> 3) << 5 | (c >> 16 & 0xFF) >> 3;
}

// Two bits of a byte choose black, white (both transparent), a near-white opaque
// colour or a colour from the byte itself.
std::uint32_t ColourOf(std::uint8_t b) {
    switch (b & 3) {
        case 0: return kBlack;
        case 1: return kWhite;
        case 2: return Rgb(250, 250, 250);
        default: return Rgb(b, static_cast<std::uint8_t>(b * 3), static_cast<std::uint8_t>(b * 7)) | 0x010000;
    }
}

Bitmap Decode(const std::vector<std::uint8_t>& record, const DecodeRules& rules, bool viaVerdata) {
    SilentMessages messages;
    ProgramState state(messages, rules);
    if (viaVerdata) {
        std::vector<std::uint8_t> file(24, 0);
        const std::uint32_t fields[5] = {1, kFileIdArt, kStaticBlockBase, 24, static_cast<std::uint32_t>(record.size())};
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 4; ++k) file[static_cast<std::size_t>(4 * i + k)] = static_cast<std::uint8_t>(fields[i] >> (8 * k));
        file.insert(file.end(), record.begin(), record.end());
        state.Files.Verdata = FileHandle(fuzz::FileOf(file.data(), file.size()));
        ShowVerdataPicture(state, 0);
    } else {
        state.Files.Art = FileHandle(fuzz::FileOf(record.data(), record.size()));
        state.ArtOffsetValid = true;
        ShowArtPicture(state);
        if (state.NoPicture) __builtin_trap();
    }
    return state.Picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int width = 1 + (data[0] | data[1] << 8) % 1024;
    const int height = 1 + (data[2] | (data[3] & 3) << 8) % 1024;
    if (static_cast<long>(width) * height > (1 << 18)) return 0;
    Bitmap picture(width, height, PixelFormat::Bits24);
    std::vector<std::uint32_t> expected;
    std::size_t at = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = ColourOf(at < size ? data[at] : static_cast<std::uint8_t>(x * 5 + y));
            at = at + 1 < size ? at + 1 : 4;
            picture.SetPixel(x, y, colour);
            const bool drawn = x < 300 && y < 300 && colour != kBlack && colour != kWhite;
            expected.push_back(drawn ? Pack15(colour) : kWhite15);
        }
    }
    std::vector<std::uint8_t> record;
    if (EncodeStaticArtRecord(picture, record) != EncodeError::None) return 0;

    // The VERDATA.MUL decoder refuses runs above 1000 pixels.
    std::vector<Bitmap> decoded{Decode(record, kStaticOnlyRules, false)};
    if (width <= 1000) decoded.push_back(Decode(record, kStaticOnlyRules, true));
    if (width <= 250 && height <= 250) decoded.push_back(Decode(record, kFullEditorRules, false));
    for (const Bitmap& shown : decoded) {
        if (shown.Width() != width || shown.Height() != height || shown.Raw() != expected) __builtin_trap();
    }
    return 0;
}
