#pragma once
// Writing bitmap files (BMP): 15 bits per pixel as 16-bit 5-5-5 pixels, or 24 bits.

#include <string>

#include "platform/Bitmap.h"

namespace tess {

// Writes the bitmap in its own pixel format. False when the file cannot be
// created or a write fails (a partial file is removed).
bool WriteBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace tess
