#include "platform/QtBmpReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>

#include "platform/QtBitmap.h"

namespace tess {

namespace {

std::uint32_t LittleEndian(const QByteArray& bytes, int at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Whether the file's own pixels are 16-bit 5-5-5. The info header starts at byte 14:
// biSize (4), width (4), height (4), planes (2), biBitCount (2, at 28),
// biCompression (4, at 30: 0 = BI_RGB, 3 = BI_BITFIELDS). The red, green and blue
// masks of BI_BITFIELDS lie at 54 whether they follow a 40-byte header or sit inside
// a larger one. 16 bits with BI_RGB is always 5-5-5.
bool IsRgb555(const QByteArray& head) {
    if (head.size() < 34 || LittleEndian(head, 14, 4) < 40) return false;
    if (LittleEndian(head, 28, 2) != 16) return false;
    const std::uint32_t compression = LittleEndian(head, 30, 4);
    if (compression == 0) return true;
    if (compression != 3 || head.size() < 66) return false;
    return LittleEndian(head, 54, 4) == 0x7C00 && LittleEndian(head, 58, 4) == 0x03E0 &&
           LittleEndian(head, 62, 4) == 0x001F;
}

}  // namespace

BmpLoadResult LoadBmpFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, "Cannot open file " + path};

    const bool rgb555 = IsRgb555(file.peek(66));
    // The BMP handler only: no guessing from the extension or the content. The reader
    // refuses an image above its allocation limit (128 MB), which caps the size a
    // header can claim before anything is allocated for it.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull()) return {std::nullopt, "Bitmap image is not valid"};
    // Converting to 5-5-5 keeps the top five bits of each channel, which are the file's own.
    return {FromQImage(rgb555 ? image.convertToFormat(QImage::Format_RGB555) : image), {}};
}

}  // namespace tess
