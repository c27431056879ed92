#include "editor/Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace tess {

namespace {

QPixmap Canvas(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Lettering(int w, int h, const QString& text, const QColor& colour, int pixelSize) {
    QPixmap pixmap = Canvas(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    // A dark outline keeps the letters readable on any button face.
    QPainterPath path;
    const QFontMetrics fm(font);
    const QRect box = fm.boundingRect(text);
    path.addText((w - box.width()) / 2.0 - box.left(), (h + fm.ascent() - fm.descent()) / 2.0, font, text);
    p.setPen(QPen(colour.darker(250), 1.2));
    p.setBrush(colour);
    p.drawPath(path);
    return pixmap;
}

QPixmap Floppy() {
    QPixmap pixmap = Canvas(15, 15);
    QPainter p(&pixmap);
    const QColor body(0, 0, 128);
    p.fillRect(0, 0, 15, 15, body);
    p.fillRect(3, 1, 9, 6, Qt::white);          // label
    p.fillRect(4, 10, 7, 5, QColor(192, 192, 192));  // shutter
    p.fillRect(8, 11, 2, 3, body);
    p.setPen(QColor(0, 0, 64));
    p.drawRect(0, 0, 14, 14);
    return pixmap;
}

QPixmap RedCross() {
    QPixmap pixmap = Canvas(18, 18);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
    return pixmap;
}

QPixmap OpenFolder() {
    QPixmap pixmap = Canvas(20, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(1.5, 5.5, 14, 11));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.setBrush(QColor(255, 220, 110));
    const QPointF front[] = {{4.5, 8.5}, {18.5, 8.5}, {15.5, 16.5}, {1.5, 16.5}};
    p.drawPolygon(front, 4);
    return pixmap;
}

QPixmap Door() {
    QPixmap pixmap = Canvas(20, 20);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 30, 0));
    p.setBrush(QColor(150, 90, 30));
    p.drawRect(5, 1, 10, 18);
    p.setBrush(QColor(240, 200, 0));
    p.drawEllipse(12, 9, 2, 2);
    return pixmap;
}

}  // namespace

QPixmap DrawGlyph(Glyph glyph) {
    switch (glyph) {
        case Glyph::Go: return Lettering(25, 25, QStringLiteral("GO"), QColor(255, 140, 0), 13);
        case Glyph::Animations: return Lettering(122, 25, QStringLiteral("ANIMATIONS !"), QColor(255, 105, 180), 13);
        case Glyph::Floppy: return Floppy();
        case Glyph::RedCross: return RedCross();
        case Glyph::OpenFolder: return OpenFolder();
        case Glyph::Door: return Door();
        case Glyph::None: break;
    }
    return {};
}

}  // namespace tess
