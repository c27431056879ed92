#pragma once
// A clipboard that holds one bitmap in memory, for tests.

#include <optional>

#include "platform/Clipboard.h"

namespace tess {

class FakeClipboard final : public Clipboard {
public:
    bool HasBitmap() override { return content.has_value(); }
    std::optional<Bitmap> GetBitmap() override { return content; }
    void SetBitmap(const Bitmap& bitmap) override { content = bitmap; }

    std::optional<Bitmap> content;  // nothing: no bitmap on the clipboard
};

}  // namespace tess
