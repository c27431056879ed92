#pragma once
// Writing bitmap files (BMP): 15 bits per pixel as 16-bit 5-5-5 pixels, or 24 bits.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tess {

// The whole BMP file of the bitmap, in the bitmap's own pixel format.
std::vector<std::uint8_t> BmpFileBytes(const Bitmap& bitmap);

// Writes BmpFileBytes through WriteWholeFile: false when the file was not written,
// the file at the path then being as it was.
bool WriteBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace tess
