#include "editor/PictureBox.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <cstdint>

namespace tess {

namespace {

std::uint32_t Widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }

// One raw pixel of the bitmap as opaque ARGB.
QRgb ToArgb(std::uint32_t raw, PixelFormat format) {
    if (format == PixelFormat::Bits15)
        return qRgb(static_cast<int>(Widen5((raw >> 10) & 31)), static_cast<int>(Widen5((raw >> 5) & 31)),
                    static_cast<int>(Widen5(raw & 31)));
    return qRgb(static_cast<int>(raw & 0xFF), static_cast<int>((raw >> 8) & 0xFF), static_cast<int>((raw >> 16) & 0xFF));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const Bitmap& picture) {
    const int w = picture.Width();
    const int h = picture.Height();
    if (picture.IsEmpty()) {
        shown_ = QImage();
    } else {
        shown_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        const auto& raw = picture.Raw();
        const std::uint32_t transparent = raw[static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w)];
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
            const std::uint32_t* src = raw.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) line[x] = src[x] == transparent ? 0u : ToArgb(src[x], picture.Format());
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
    event->accept();
}

}  // namespace tess
