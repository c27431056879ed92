#pragma once
// Reading bitmap files (BMP), as "open .BMP" does. The headers are read and checked
// here, with every size bounded before anything is allocated for the pixels; only a
// file whose pixel data is all there is handed to Qt's BMP decoder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Bitmap.h"

namespace tess {

// What a bitmap file's headers declare.
struct BmpHeader {
    std::uint32_t infoSize = 0;     // 12 (BITMAPCOREHEADER) or 40 to 124 (BITMAPINFOHEADER and later)
    int width = 0;
    int height = 0;                 // always positive; topDown tells the row order
    bool topDown = false;
    int bitsPerPixel = 0;           // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::uint32_t imageSize = 0;    // biSizeImage: 0 when not given
    std::uint32_t pixelOffset = 0;  // where the pixel data starts in the file
    std::size_t tablesEnd = 0;      // end of the headers, bit masks and colour table
    bool rgb555 = false;            // 16-bit pixels laid out 5-5-5 (red in bits 10 to 14)
};

// Reads the headers from the first bytes of a file. Nothing when they are cut short
// or describe no bitmap that can be decoded (an unknown header size, bit depth or
// compression, a size of 0, a colour table of more than 256 entries, ...).
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> head);

// The number of bytes of pixel data the header calls for, when that follows from the
// header alone (no compression, bit fields). Nothing for a run-length encoded bitmap.
std::optional<std::uint64_t> UncompressedPixelBytes(const BmpHeader& header);

// The length of a run-length encoded (RLE8 or RLE4) pixel stream up to its end-of-bitmap
// marker, or up to the end of the line that completes the picture. Nothing when `data`
// ends before the stream does.
std::optional<std::size_t> RleStreamLength(std::span<const std::uint8_t> data, const BmpHeader& header);

enum class BmpStatus {
    Loaded,
    CannotOpen,  // missing, unreadable, or not a regular file
    NotValid,    // not a bitmap, or its pixel data is shorter than its header declares
    TooBig,      // wider or higher than the limit asked for: refused on the header alone
};

struct BmpLoadResult {
    std::optional<Bitmap> bitmap;
    std::string error;  // the platform's text when there is no bitmap (empty for TooBig)
    BmpStatus status = BmpStatus::NotValid;
};

// Reads `path` as a BMP whatever its extension: a file of any other image type, or one
// whose pixel data ends early, is "Bitmap image is not valid"; one that cannot be opened
// "Cannot open file <path>". With maxSide > 0 a bitmap whose header declares a width or
// height above it is TooBig, decided before any memory is taken for its pixels.
// A 16-bit 5-5-5 file gives a 15-bit bitmap, every other file a 24-bit one.
BmpLoadResult LoadBmpFile(const std::string& path, int maxSide = 0);

}  // namespace tess
