/*
 * Reads and writes the clipboard's image through the application's QClipboard, converting with
 * ToQImage and FromQImage.
 */
#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/QtBitmap.h"

namespace tess {

bool QtClipboard::HasBitmap() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

std::optional<Bitmap> QtClipboard::GetBitmap() {
    const QImage image = QGuiApplication::clipboard()->image();
    // A clipboard holding no image gives a null QImage, reported as no bitmap.
    if (image.isNull()) return std::nullopt;
    return FromQImage(image);
}

void QtClipboard::SetBitmap(const Bitmap& bitmap) { QGuiApplication::clipboard()->setImage(ToQImage(bitmap)); }

}  // namespace tess
