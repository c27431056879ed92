/*
 * Converts a Bitmap to a premultiplied QImage once in SetPicture and paints that image in
 * paintEvent. A right click does not open a menu here; it is passed on as a signal carrying the
 * global position.
 */
#include "editor/PictureBox.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <cstdint>

#include "platform/QtBitmap.h"

namespace tess {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const Bitmap& picture) {
    const int w = picture.Width();
    const int h = picture.Height();
    // An empty picture leaves shown_ null, so paintEvent draws nothing.
    if (picture.IsEmpty()) {
        shown_ = QImage();
    } else {
        shown_ = ToQImage(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The pixels that share the bottom-left pixel's stored value become fully transparent.
        const auto& raw = picture.Raw();
        // The bottom-left pixel's index is (h−1)·w; with w 4 and h 3 that is raw[8].
        const std::uint32_t transparent = raw[static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w)];
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
            const std::uint32_t* src = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x)
                if (src[x] == transparent) line[x] = 0;
        }
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void PictureBox::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(event->globalPos());
    // Accepting the event keeps it from reaching the parent widget.
    event->accept();
}

}  // namespace tess
