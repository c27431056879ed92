#include "platform/BmpFile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/LittleEndian.h"

namespace tess {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kCompressionRgb = 0;   // BI_RGB: uncompressed, 16 bpp means 5-5-5


std::vector<std::uint8_t> Headers(const Bitmap& bitmap, std::uint32_t bitsPerPixel, std::uint32_t imageSize) {
    std::vector<std::uint8_t> h;
    h.reserve(kFileHeaderSize + kInfoHeaderSize);
    h.push_back('B');
    h.push_back('M');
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
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    const std::uint32_t* src = bitmap.Raw().data() + static_cast<std::ptrdiff_t>(y) * bitmap.Width();
    std::uint8_t* dst = row.data();
    for (int x = 0; x < bitmap.Width(); ++x) {
        const std::uint32_t p = src[x];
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

bool WriteAll(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// A name beside the target that does not exist yet, for writing before the swap.
std::string FreeTemporaryName(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        std::string candidate = path + ".part" + std::to_string(i);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec) && !ec) return candidate;
    }
    return {};
}

}  // namespace

bool WriteBmpFile(const Bitmap& bitmap, const std::string& path) {
    const std::uint32_t bitsPerPixel = bitmap.Format() == PixelFormat::Bits15 ? 16 : 24;
    const std::size_t stride = (static_cast<std::size_t>(bitmap.Width()) * bitsPerPixel + 31) / 32 * 4;
    const auto imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(bitmap.Height()));

    // The file is written under a temporary name and swapped in only when complete,
    // so a failed write never leaves a broken file where a good one was.
    const std::string temporary = FreeTemporaryName(path);
    if (temporary.empty()) return false;
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = WriteAll(f, Headers(bitmap, bitsPerPixel, imageSize));
    std::vector<std::uint8_t> row(stride);
    for (int y = bitmap.Height() - 1; ok && y >= 0; --y) {
        EncodeRow(bitmap, y, row);
        ok = WriteAll(f, row);
    }
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace tess
