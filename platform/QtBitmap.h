#pragma once
// Conversions between Bitmap and QImage. A 15-bit bitmap maps to Format_RGB555
// (the same 5-5-5 layout, red in bits 10-14), a 24-bit one to Format_RGB888.

#include <QImage>

#include "platform/Bitmap.h"

namespace tess {

QImage ToQImage(const Bitmap& bitmap);

// Format_RGB555 gives a 15-bit bitmap; every other format is read as 24 bits per pixel.
Bitmap FromQImage(const QImage& image);

}  // namespace tess
