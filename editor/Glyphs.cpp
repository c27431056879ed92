/*
 * Draws each button glyph into a pixmap with QPainter, entirely in code, on a transparent canvas
 * made by Canvas. DrawGlyph chooses the drawing for a Glyph value. Lettering draws outlined text
 * for the two text buttons. Fixed-coordinate routines draw the pictorial glyphs. The four
 * animation-record glyphs paint a shared FilmStrip first and their own mark over it, and
 * SaveAnimation reuses a shrunken Floppy.
 */
#include "editor/Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace tess {

namespace {

// A new QPixmap's contents are undefined, so every glyph starts from this cleared canvas; without
// the fill, stray pixels would show around the shapes.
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
    // The text is centred on its ink box: x shifts by box.left() so side bearing is ignored. The
    // baseline centres the ascent–descent band; with h 25, ascent 12 and descent 3, it sits at
    // (25+12−3)/2 = 17.
    path.addText((w - box.width()) / 2.0 - box.left(), (h + fm.ascent() - fm.descent()) / 2.0, font, text);
    // The outline is the fill colour darkened by a factor of 2.5, stroked 1.2 pixels wide.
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
    // A body-coloured slot cut into the shutter.
    p.fillRect(8, 11, 2, 3, body);
    p.setPen(QColor(0, 0, 64));
    // With a one-pixel pen, drawRect covers pixels 0 to 14, so the border runs along all 15 pixels
    // of each edge.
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
    // Half-pixel coordinates put the one-pixel antialiased strokes on pixel centres, keeping the
    // edges sharp.
    p.drawRect(QRectF(1.5, 5.5, 14, 11));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.setBrush(QColor(255, 220, 110));
    // The front flap is drawn after the back and tab so it overlaps them, leaning right so the
    // folder looks open.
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

// A filled triangle pointing left or right, for the strip's tall scroll buttons.
QPixmap Arrow(bool right) {
    QPixmap pixmap = Canvas(10, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    // Each tip sits at mid-height 8.0 of the 16-pixel canvas; the bases span 1.5 to 14.5.
    const QPointF pointRight[] = {{1.5, 1.5}, {8.5, 8.0}, {1.5, 14.5}};
    const QPointF pointLeft[] = {{8.5, 1.5}, {1.5, 8.0}, {8.5, 14.5}};
    p.drawPolygon(right ? pointRight : pointLeft, 3);
    return pixmap;
}

// A sheet of film: the picture of an animation record, under the mark of each button.
void FilmStrip(QPainter& p) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(1.5, 3.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    // Two rows of three light sprocket holes, at y 5 and y 10, inside the dark frame that runs
    // from 3.5 to 12.5.
    for (int y : {5, 10}) {
        p.drawRect(QRectF(3, y, 2, 1));
        p.drawRect(QRectF(6, y, 2, 1));
        p.drawRect(QRectF(9, y, 2, 1));
    }
}

QPixmap NewAnimation() {
    QPixmap pixmap = Canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The film goes down first so the star in the top-right corner paints over its edge.
    FilmStrip(p);
    // A yellow star: something new.
    p.setPen(QColor(150, 110, 0));
    p.setBrush(QColor(255, 220, 0));
    // Ten points alternate between outer and inner radius, making a five-pointed star.
    const QPointF star[] = {{12.5, 0.5}, {13.6, 3.4}, {15.5, 3.6}, {14.1, 5.2}, {14.6, 8.0},
                            {12.5, 6.6}, {10.4, 8.0}, {10.9, 5.2}, {9.5, 3.6}, {11.4, 3.4}};
    p.drawPolygon(star, 10);
    return pixmap;
}

QPixmap LoadAnimation() {
    QPixmap pixmap = Canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    FilmStrip(p);
    // A green arrow down into the film: the stored record comes in.
    p.setPen(QPen(QColor(0, 130, 0), 2.0));
    p.drawLine(QPointF(12.5, 0.5), QPointF(12.5, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 130, 0));
    // The arrowhead's tip at 15.5 reaches below the film's lower edge at 12.5.
    const QPointF head[] = {{9.0, 9.0}, {16.0, 9.0}, {12.5, 15.5}};
    p.drawPolygon(head, 3);
    return pixmap;
}

QPixmap SaveAnimation() {
    QPixmap pixmap = Canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    FilmStrip(p);
    // A small disk in the corner: the record goes into the file.
    p.drawPixmap(8, 8, Floppy().scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return pixmap;
}

// The only animation glyph drawn without the film strip.
QPixmap PlayAnimation() {
    QPixmap pixmap = Canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 90, 0));
    p.setBrush(QColor(40, 180, 40));
    const QPointF play[] = {{4.5, 2.5}, {13.5, 8.0}, {4.5, 13.5}};
    p.drawPolygon(play, 3);
    return pixmap;
}

}  // namespace

// Each call draws a new pixmap. The text canvases are 25 pixels high, and the ANIMATIONS ! canvas
// is 122 wide to fit its longer text.
QPixmap DrawGlyph(Glyph glyph) {
    switch (glyph) {
        case Glyph::Go: return Lettering(25, 25, QStringLiteral("GO"), QColor(255, 140, 0), 13);
        case Glyph::Animations: return Lettering(122, 25, QStringLiteral("ANIMATIONS !"), QColor(255, 105, 180), 13);
        case Glyph::Floppy: return Floppy();
        case Glyph::RedCross: return RedCross();
        case Glyph::OpenFolder: return OpenFolder();
        case Glyph::Door: return Door();
        case Glyph::ArrowLeft: return Arrow(false);
        case Glyph::ArrowRight: return Arrow(true);
        case Glyph::NewAnimation: return NewAnimation();
        case Glyph::LoadAnimation: return LoadAnimation();
        case Glyph::SaveAnimation: return SaveAnimation();
        case Glyph::PlayAnimation: return PlayAnimation();
        case Glyph::None: break;
    }
    // Glyph::None, and any value outside the enumerators, gives a null pixmap.
    return {};
}

}  // namespace tess
