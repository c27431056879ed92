#pragma once
// Reading bitmap files (BMP) through Qt's image reader, as "open .BMP" does.

#include <optional>
#include <string>

#include "platform/Bitmap.h"

namespace tess {

struct BmpLoadResult {
    std::optional<Bitmap> bitmap;
    std::string error;  // the platform's text when there is no bitmap
};

// Reads `path` as a BMP whatever its extension: a file of any other image type
// is "Bitmap image is not valid", one that cannot be opened "Cannot open file <path>".
// A 16-bit 5-5-5 file gives a 15-bit bitmap, every other file a 24-bit one.
BmpLoadResult LoadBmpFile(const std::string& path);

}  // namespace tess
