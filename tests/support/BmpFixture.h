#pragma once
// Bitmap files built field by field for the tests of the bitmap reader, independent of
// the program's own writer: every header variant, colour tables, masks, and gaps.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tess {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& out, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Compression values of the info header.
inline constexpr std::uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// One bitmap file, field by field.
struct BmpFields {
    std::uint32_t infoSize = 40;  // 12: BITMAPCOREHEADER
    std::int32_t width = 0;
    std::int32_t height = 0;      // negative: rows stored top-down
    int bits = 24;
    std::uint32_t compression = kNone;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks;    // after a 40-byte header, at the start of the extra fields of a larger one
    std::vector<std::uint32_t> palette;  // 0xRRGGBB; 3 bytes an entry after a core header, else 4
    std::uint32_t gap = 0;               // bytes between the tables and the pixels
    Bytes pixels;                        // exactly as stored

    static BmpFields Of(std::uint32_t infoSize, int width, int height, int bits, std::uint32_t compression = kNone) {
        BmpFields s;
        s.infoSize = infoSize;
        s.width = width;
        s.height = height;
        s.bits = bits;
        s.compression = compression;
        return s;
    }

    Bytes Build() const {
        Bytes info;
        Put(info, infoSize, 4);
        if (infoSize == 12) {
            Put(info, static_cast<std::uint32_t>(width), 2);
            Put(info, static_cast<std::uint32_t>(height), 2);
            Put(info, 1, 2);  // planes
            Put(info, static_cast<std::uint32_t>(bits), 2);
        } else {
            Put(info, static_cast<std::uint32_t>(width), 4);
            Put(info, static_cast<std::uint32_t>(height), 4);
            Put(info, 1, 2);  // planes
            Put(info, static_cast<std::uint32_t>(bits), 2);
            Put(info, compression, 4);
            Put(info, imageSize, 4);
            Put(info, 2835, 4);  // 72 dpi
            Put(info, 2835, 4);
            Put(info, coloursUsed, 4);
            Put(info, 0, 4);  // important colours
            if (infoSize > 40)
                for (const std::uint32_t m : masks) Put(info, m, 4);
            info.resize(infoSize, 0);
            if (infoSize == 40)
                for (const std::uint32_t m : masks) Put(info, m, 4);
        }
        for (const std::uint32_t c : palette) {
            Put(info, c, 3);  // blue, green, red
            if (infoSize != 12) info.push_back(0);
        }
        info.resize(info.size() + gap, 0xA5);
        const auto offset = static_cast<std::uint32_t>(14 + info.size());
        Bytes out{'B', 'M'};
        Put(out, offset + static_cast<std::uint32_t>(pixels.size()), 4);
        Put(out, 0, 4);
        Put(out, offset, 4);
        out.insert(out.end(), info.begin(), info.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Pixel rows in file order (bottom-up unless topDown), each padded to a multiple of
// 4 bytes; `row(out, y)` appends the stored bytes of picture row y (0 at the top).
inline Bytes PaddedRows(int height, bool topDown, const std::function<void(Bytes&, int)>& row) {
    Bytes out;
    for (int i = 0; i < height; ++i) {
        const std::size_t start = out.size();
        row(out, topDown ? i : height - 1 - i);
        out.resize(start + (out.size() - start + 3) / 4 * 4, 0);
    }
    return out;
}

}  // namespace tess
