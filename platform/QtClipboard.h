#pragma once
// The clipboard seam on the application's QClipboard (its image).

#include "platform/Clipboard.h"

namespace tess {

class QtClipboard final : public Clipboard {
public:
    bool HasBitmap() override;
    std::optional<Bitmap> GetBitmap() override;
    void SetBitmap(const Bitmap& bitmap) override;
};

}  // namespace tess
