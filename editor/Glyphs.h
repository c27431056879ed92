#pragma once
// The button glyphs, drawn by our own code at start-up.

#include <QPixmap>

#include "editor/FormDescription.h"

namespace tess {

// A null pixmap for Glyph::None.
QPixmap DrawGlyph(Glyph glyph);

}  // namespace tess
