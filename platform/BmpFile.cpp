/*
 * Builds an uncompressed BMP in memory: a 14-byte file header and a 40-byte info header, then the
 * rows bottom-up, each padded to four bytes. The layout follows the bitmap's format, so a 15-bit
 * bitmap becomes a 16 bpp file with no palette. WriteBmpFile hands the bytes to WriteWholeFile.
 */
#include "platform/BmpFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kCompressionRgb = 0;   // BI_RGB: uncompressed, 16 bpp means 5-5-5


// imageSize must be the padded row length times the height, as BmpFileBytes computes it. The size
// and offset fields assume no palette follows the headers.
std::vector<std::uint8_t> Headers(const Bitmap& bitmap, std::uint32_t bitsPerPixel, std::uint32_t imageSize) {
    std::vector<std::uint8_t> h;
    h.reserve(kFileHeaderSize + kInfoHeaderSize);
    h.push_back('B');
    h.push_back('M');
    // For a 300 x 300 15-bit bitmap the stride is 600, the image 180000 bytes and the file 180054.
    AppendU32LE(h, kFileHeaderSize + kInfoHeaderSize + imageSize);  // file size
    AppendU32LE(h, 0);                                              // two reserved words
    AppendU32LE(h, kFileHeaderSize + kInfoHeaderSize);              // offset of the pixels
    AppendU32LE(h, kInfoHeaderSize);
    AppendU32LE(h, static_cast<std::uint32_t>(bitmap.Width()));
    AppendU32LE(h, static_cast<std::uint32_t>(bitmap.Height()));  // positive: rows bottom-up
    AppendU16LE(h, 1);                                            // planes
    AppendU16LE(h, bitsPerPixel);
    AppendU32LE(h, kCompressionRgb);
    AppendU32LE(h, imageSize);
    AppendU32LE(h, 0);  // horizontal resolution: unspecified
    AppendU32LE(h, 0);  // vertical resolution
    AppendU32LE(h, 0);  // colours used: no palette
    AppendU32LE(h, 0);  // important colours
    return h;
}

// One row as stored: 15-bit pixels as 16-bit 5-5-5 (bit 15 zero), 24-bit as B, G, R;
// padded with zeros to a multiple of 4 bytes.
void EncodeRow(const Bitmap& bitmap, int y, std::vector<std::uint8_t>& row) {
    // The row buffer is reused for every line, so zeroing it each time keeps the padding bytes
    // zero.
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    const std::uint32_t* src = bitmap.Raw().data() + static_cast<std::ptrdiff_t>(y) * bitmap.Width();
    std::uint8_t* dst = row.data();
    for (int x = 0; x < bitmap.Width(); ++x) {
        const std::uint32_t p = src[x];
        // The 15-bit value goes out little-endian with bit 15 masked off. The 24-bit value
        // 0x00BBGGRR goes out as B, G, R.
        if (bitmap.Format() == PixelFormat::Bits15) {
            *dst++ = static_cast<std::uint8_t>(p);
            *dst++ = static_cast<std::uint8_t>((p >> 8) & 0x7F);
        } else {
            *dst++ = static_cast<std::uint8_t>(p >> 16);
            *dst++ = static_cast<std::uint8_t>(p >> 8);
            *dst++ = static_cast<std::uint8_t>(p);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> BmpFileBytes(const Bitmap& bitmap) {
    const std::uint32_t bitsPerPixel = bitmap.Format() == PixelFormat::Bits15 ? 16 : 24;
    // Rounds each row's bits up to a multiple of 32. Width 3 at 24 bpp is 72 bits, so (72 + 31) /
    // 32 * 4 = 12 bytes, 3 of them padding.
    const std::size_t stride = (static_cast<std::size_t>(bitmap.Width()) * bitsPerPixel + 31) / 32 * 4;
    const auto imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(bitmap.Height()));

    std::vector<std::uint8_t> file = Headers(bitmap, bitsPerPixel, imageSize);
    file.reserve(file.size() + imageSize);
    std::vector<std::uint8_t> row(stride);
    // Writes the bottom row first, to match the positive height in the header.
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        EncodeRow(bitmap, y, row);
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

bool WriteBmpFile(const Bitmap& bitmap, const std::string& path) {
    // Any status but Written gives false, whether the target was refused or a write failed.
    return WriteWholeFile(path, BmpFileBytes(bitmap)) == WriteStatus::Written;
}

}  // namespace tess
