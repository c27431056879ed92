#pragma once
// The picture box Image1: shows a Bitmap at its natural size from the top-left
// corner, clipped to the widget, transparently: pixels of the colour of the
// bitmap's bottom-left pixel are not painted.

#include <QImage>
#include <QWidget>

#include "platform/Bitmap.h"

namespace tess {

class PictureBox final : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Converts the picture once for painting and repaints.
    void SetPicture(const Bitmap& picture);
    // What is painted: the picture with its transparent colour as alpha 0.
    const QImage& Shown() const { return shown_; }

signals:
    // A right click: the window opens its popup menu here.
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage shown_;
};

}  // namespace tess
