#include "platform/QtBmpReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/FileHandle.h"
#include "platform/QtBitmap.h"

namespace tess {

namespace {

// The file header: "BM", the file size (4), two reserved words (4), the offset of the pixels (4).
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::uint32_t kCoreHeaderSize = 12;    // BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;    // BITMAPINFOHEADER
constexpr std::uint32_t kLargestInfoSize = 124;  // BITMAPV5HEADER
constexpr std::uint32_t kCompressionNone = 0, kCompressionRle8 = 1, kCompressionRle4 = 2, kCompressionBitFields = 3;
constexpr std::size_t kMaskBytes = 12;  // red, green and blue masks after a 40-byte header
constexpr std::uint32_t kMaxColours = 256;
// The most the headers, masks and colour table can take: everything before the pixels.
constexpr std::size_t kMaxTablesEnd = kFileHeaderSize + kLargestInfoSize + kMaskBytes + 4 * kMaxColours;
// Qt's image reader refuses images above 128 MB, and a Bitmap keeps 4 bytes a pixel:
// a bitmap of more pixels than this cannot be shown whatever the file holds.
constexpr std::uint64_t kMaxPixels = (128u << 20) / 4;
// Run-length data beyond the longest honest encoding (2 bytes a pixel in one-pixel
// runs, 2 a line for its end) is only padding; this much of it is still read.
constexpr std::uint64_t kRleSlack = 1u << 20;

bool IsInfoHeaderSize(std::uint32_t size) {
    // BITMAPINFOHEADER, its versions with 3 and 4 masks, BITMAPV4HEADER, BITMAPV5HEADER.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool BitDepthFits(int bits, std::uint32_t compression, bool core) {
    switch (compression) {
        case kCompressionNone:
            return bits == 1 || bits == 4 || bits == 8 || bits == 24 || (!core && (bits == 16 || bits == 32));
        case kCompressionRle8: return bits == 8;
        case kCompressionRle4: return bits == 4;
        case kCompressionBitFields: return bits == 16 || bits == 32;
        default: return false;  // JPEG, PNG and other encodings inside a BMP are not read
    }
}

BmpLoadResult NotValid() { return {std::nullopt, "Bitmap image is not valid", BmpStatus::NotValid}; }

bool ReadAt(std::FILE* f, std::uint64_t offset, std::vector<std::uint8_t>& out, std::size_t n) {
    out.resize(n);
    return SeekFile(f, static_cast<std::int64_t>(offset)) && ReadExact(f, out.data(), n);
}

}  // namespace

std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> head) {
    if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const std::uint8_t* b = head.data();
    BmpHeader h;
    h.pixelOffset = LoadU32LE(b + kPixelOffsetAt);
    h.infoSize = LoadU32LE(b + kFileHeaderSize);
    const bool core = h.infoSize == kCoreHeaderSize;
    if (!core && !IsInfoHeaderSize(h.infoSize)) return std::nullopt;
    if (head.size() < kFileHeaderSize + (core ? kCoreHeaderSize : kInfoHeaderSize)) return std::nullopt;
    if (h.pixelOffset < kFileHeaderSize + h.infoSize) return std::nullopt;

    std::uint32_t colours = 0;
    std::size_t colourSize = 4;  // RGBQUAD; the core header's table holds RGBTRIPLEs
    if (core) {
        // width (2), height (2), planes (2), bits per pixel (2); rows always bottom-up.
        h.width = LoadU16LE(b + 18);
        h.height = LoadU16LE(b + 20);
        h.bitsPerPixel = LoadU16LE(b + 24);
        colourSize = 3;
    } else {
        // width (4), height (4, negative: rows top-down), planes (2), bits per pixel (2),
        // compression (4), image size (4), resolution (2 x 4), colours used (4), important (4).
        const std::int64_t height = LoadI32LE(b + 22);
        h.width = LoadI32LE(b + 18);
        h.topDown = height < 0;
        if (height < -std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        h.height = static_cast<int>(height < 0 ? -height : height);
        h.bitsPerPixel = LoadU16LE(b + 28);
        h.compression = LoadU32LE(b + 30);
        h.imageSize = LoadU32LE(b + 34);
        colours = LoadU32LE(b + 46);
    }
    if (h.width <= 0 || h.height <= 0 || !BitDepthFits(h.bitsPerPixel, h.compression, core)) return std::nullopt;
    // Run-length data is always stored bottom-up.
    if (h.topDown && (h.compression == kCompressionRle8 || h.compression == kCompressionRle4)) return std::nullopt;
    if (h.bitsPerPixel <= 8) {
        if (colours > kMaxColours) return std::nullopt;
        if (colours == 0 || core) colours = 1u << h.bitsPerPixel;
    } else {
        colours = 0;  // a colour table beside true-colour pixels is a hint that nothing reads
    }
    // The masks follow a 40-byte header; the later headers hold them, at the same place.
    const std::size_t masks = h.compression == kCompressionBitFields && h.infoSize == kInfoHeaderSize ? kMaskBytes : 0;
    h.tablesEnd = kFileHeaderSize + h.infoSize + masks + colours * colourSize;

    constexpr std::size_t kMasksAt = kFileHeaderSize + kInfoHeaderSize;
    if (h.bitsPerPixel == 16 && h.compression == kCompressionNone) {
        h.rgb555 = true;  // 16 bits without masks are always 5-5-5
    } else if (h.bitsPerPixel == 16 && h.compression == kCompressionBitFields && head.size() >= kMasksAt + kMaskBytes) {
        h.rgb555 = LoadU32LE(b + kMasksAt) == 0x7C00 && LoadU32LE(b + kMasksAt + 4) == 0x03E0 &&
                   LoadU32LE(b + kMasksAt + 8) == 0x001F;
    }
    return h;
}

std::optional<std::uint64_t> UncompressedPixelBytes(const BmpHeader& header) {
    if (header.compression != kCompressionNone && header.compression != kCompressionBitFields) return std::nullopt;
    // Each row is padded to a multiple of 4 bytes.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.bitsPerPixel) + 31) / 32 * 4;
    return stride * static_cast<std::uint64_t>(header.height);
}

std::optional<std::size_t> RleStreamLength(std::span<const std::uint8_t> data, const BmpHeader& header) {
    // Pairs of bytes: a count above 0 is a run of that many pixels of one value; a count
    // of 0 is an escape: 0 ends the line, 1 ends the bitmap, 2 moves right and up by the
    // next two bytes, 3 or more is that many pixels stored one by one (two to a byte in
    // RLE4), padded to a 16-bit boundary. Every step consumes input.
    std::size_t at = 0;
    std::int64_t line = 0;
    while (at + 2 <= data.size()) {
        const std::uint8_t count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) continue;
        if (code == 1) return at;
        if (code == 0) {
            if (++line >= header.height) return at;
        } else if (code == 2) {
            if (at + 2 > data.size()) return std::nullopt;
            line += data[at + 1];
            at += 2;
            if (line >= header.height) return at;
        } else {
            std::size_t bytes = header.bitsPerPixel == 8 ? code : (code + 1u) / 2;
            bytes += bytes & 1;
            if (at + bytes > data.size()) return std::nullopt;
            at += bytes;
        }
    }
    return std::nullopt;
}

BmpLoadResult LoadBmpFile(const std::string& path, int maxSide) {
    FileHandle file;
    if (!file.Open(path.c_str(), "rb")) return {std::nullopt, "Cannot open file " + path, BmpStatus::CannotOpen};
    std::FILE* f = file.get();
    const auto size = StreamSize(f);
    if (!size) return NotValid();
    const auto fileSize = static_cast<std::uint64_t>(*size);

    std::vector<std::uint8_t> head;
    if (!ReadAt(f, 0, head, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kMaxTablesEnd))))
        return NotValid();
    const auto header = ReadBmpHeader(head);
    if (!header) return NotValid();
    if (maxSide > 0 && (header->width > maxSide || header->height > maxSide))
        return {std::nullopt, {}, BmpStatus::TooBig};
    const std::uint64_t pixels = static_cast<std::uint64_t>(header->width) * static_cast<std::uint64_t>(header->height);
    if (pixels > kMaxPixels || header->tablesEnd > head.size() || header->pixelOffset > fileSize) return NotValid();

    // The pixel data must all be in the file: exactly what the header calls for, or a
    // run-length stream that ends within the file (and within the size it declares).
    const std::uint64_t available = fileSize - header->pixelOffset;
    std::vector<std::uint8_t> data;
    if (const auto needed = UncompressedPixelBytes(*header)) {
        if (*needed > available || !ReadAt(f, header->pixelOffset, data, static_cast<std::size_t>(*needed)))
            return NotValid();
    } else {
        if (header->imageSize > available) return NotValid();
        const std::uint64_t longest = 2 * pixels + 2 * static_cast<std::uint64_t>(header->height) + 2 + kRleSlack;
        if (!ReadAt(f, header->pixelOffset, data, static_cast<std::size_t>(std::min(available, longest))))
            return NotValid();
        const auto length = RleStreamLength(data, *header);
        if (!length) return NotValid();
        data.resize(*length);
    }
    file.Close();

    // Qt decodes the headers and tables followed at once by the pixels, whatever lay
    // between them in the file.
    QByteArray bytes(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(header->tablesEnd));
    bytes.append(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    StoreU32LE(reinterpret_cast<std::uint8_t*>(bytes.data()) + 2, static_cast<std::uint32_t>(bytes.size()));
    StoreU32LE(reinterpret_cast<std::uint8_t*>(bytes.data()) + kPixelOffsetAt,
             static_cast<std::uint32_t>(header->tablesEnd));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull() || image.width() != header->width || image.height() != header->height) return NotValid();
    // Converting to 5-5-5 keeps the top five bits of each channel, which are the file's own.
    return {FromQImage(header->rgb555 ? image.convertToFormat(QImage::Format_RGB555) : image), {}, BmpStatus::Loaded};
}

}  // namespace tess
