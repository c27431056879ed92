/*
 * Copies pixels between Bitmap and QImage row by row, each Bitmap pixel being one 32-bit word in a
 * row-major Raw() array of Width() times Height() entries. A 15-bit bitmap travels as
 * Format_RGB555 with its top bit masked off; anything else becomes Format_RGB888 bytes.
 */
#include "platform/QtBitmap.h"

#include <cstdint>

namespace tess {

QImage ToQImage(const Bitmap& bitmap) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const auto& raw = bitmap.Raw();
    if (bitmap.Format() == PixelFormat::Bits15) {
        QImage image(w, h, QImage::Format_RGB555);
        for (int y = 0; y < h; ++y) {
            // QImage rows may be padded at their ends, so each row is addressed through scanLine
            // rather than copying the buffer whole.
            auto* line = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
            const std::uint32_t* src = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) line[x] = static_cast<std::uint16_t>(src[x] & 0x7FFF);
        }
        return image;
    }
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        const std::uint32_t* src = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            // The low byte of each word goes first, so a word holding 0x00332211 gives red 0x11,
            // green 0x22 and blue 0x33.
            line[3 * x] = static_cast<uchar>(src[x] & 0xFF);
            line[3 * x + 1] = static_cast<uchar>((src[x] >> 8) & 0xFF);
            line[3 * x + 2] = static_cast<uchar>((src[x] >> 16) & 0xFF);
        }
    }
    return image;
}

Bitmap FromQImage(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (image.format() == QImage::Format_RGB555) {
        Bitmap bitmap(w, h, PixelFormat::Bits15);
        auto& raw = bitmap.Raw();
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
            std::uint32_t* dst = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) dst[x] = line[x] & 0x7FFFu;
        }
        return bitmap;
    }
    // Every format but RGB555, alpha formats included, is converted to RGB888 first; no conversion
    // is made when it already is.
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(w, h, PixelFormat::Bits24);
    auto& raw = bitmap.Raw();
    for (int y = 0; y < h; ++y) {
        const uchar* line = rgb.constScanLine(y);
        std::uint32_t* dst = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) dst[x] = Rgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
    }
    return bitmap;
}

}  // namespace tess
