#pragma once
// The clipboard seam: a bitmap in and out. The windows use the desktop's
// clipboard, tests a fake.

#include <optional>

#include "platform/Bitmap.h"

namespace tess {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool HasBitmap() = 0;
    // The clipboard's bitmap at its own size; nothing when it holds none.
    virtual std::optional<Bitmap> GetBitmap() = 0;
    // Replaces the clipboard's contents.
    virtual void SetBitmap(const Bitmap& bitmap) = 0;
};

}  // namespace tess
