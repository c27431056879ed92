// The picture shown for a selection, the picture box and the message boxes.

#include "tests/editor/EditorFixture.h"

namespace tess {

// Each slot with a _data partner runs once for each row. form, messages and the helpers Load,
// ClickCell, ClickBox and Picture come from EditorFixture.
class EditorPictureTest : public EditorFixture {
    Q_OBJECT

private slots:
    void selectionPicture_data();
    void selectionPicture();
    void showVerdataToggles();
    void brokenRecordShowsNoPictureText();
    void pictureBoxPaintsTransparently();
    void qimageConversions();
    void messageBoxes_data();
    void messageBoxes();
};

// ---- the picture shown ----

void EditorPictureTest::selectionPicture_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("checkDefault");
    QTest::addColumn<bool>("showVerdataBefore");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("showVerdataEnabled");
    QTest::addColumn<bool>("showVerdataChecked");

    // These are packed pixel values with red in the low byte, as the names give, so the first
    // pixel tells which picture is shown.
    const quint32 red = 0xFF, blue = 0xFF0000, white = 0xFFFFFF;
    // An unmarked tile disables Show Verdata and unchecks it, even when it was checked before.
    QTest::newRow("unmarked") << kPlainTile << true << true << QSize(3, 2) << red << false << false;
    // For a marked tile with Default on, Show Verdata is checked and the 5x5 red picture shows.
    // With Default off, the box keeps its earlier state, and the 6x6 blue picture shows while it
    // is unchecked.
    QTest::newRow("marked, default on") << kPatchedTile << true << false << QSize(5, 5) << red << true << true;
    QTest::newRow("marked, default off, unchecked") << kPatchedTile << false << false << QSize(6, 6) << blue << true
                                                    << false;
    QTest::newRow("marked, default off, checked stays") << kPatchedTile << false << true << QSize(6, 6) << blue
                                                        << true << true;
    // A tile with no picture, and one that has only fileId 3 entries, both show a white 300x300
    // picture.
    QTest::newRow("no picture") << kEmptyTile << true << false << QSize(300, 300) << white << false << false;
    QTest::newRow("fileId 3 only") << kTile3Only << true << false << QSize(300, 300) << white << true << true;
}

void EditorPictureTest::selectionPicture() {
    QFETCH(int, row);
    QFETCH(bool, checkDefault);
    QFETCH(bool, showVerdataBefore);
    QFETCH(QSize, size);
    QFETCH(quint32, colour);
    QFETCH(bool, showVerdataEnabled);
    QFETCH(bool, showVerdataChecked);
    Load();
    // A marked tile first, so that "Show Verdata" is enabled and can be set.
    ClickCell(kPatchedTile);
    form->CheckDefault->setChecked(checkDefault);
    form->CheckBox1->setChecked(showVerdataBefore);
    // The selection under test comes after the box states were set.
    ClickCell(row);

    QCOMPARE(QSize(Picture().Width(), Picture().Height()), size);
    QCOMPARE(quint32(Picture().Pixel(0, 0)), colour);
    QCOMPARE(form->CheckBox1->isEnabled(), showVerdataEnabled);
    QCOMPARE(form->CheckBox1->isChecked(), showVerdataChecked);
    QCOMPARE(form->vdest->text(), QString::number(row));
    QVERIFY(messages.messages.empty());
}

void EditorPictureTest::showVerdataToggles() {
    Load();
    ClickCell(kPatchedTile);
    QCOMPARE(Picture().Width(), 5);
    // Unchecking shows the other picture, 6 pixels wide, and Image1 shows it at 6x6; checking
    // again brings back the 5-wide picture.
    ClickBox(form->CheckBox1);
    QVERIFY(!form->CheckBox1->isChecked());
    QCOMPARE(Picture().Width(), 6);
    QCOMPARE(form->Image1->Shown().size(), QSize(6, 6));
    ClickBox(form->CheckBox1);
    QCOMPARE(Picture().Width(), 5);
    // An unmarked tile afterwards disables and unchecks it.
    ClickCell(kOtherTile);
    QVERIFY(!form->CheckBox1->isEnabled());
    QVERIFY(!form->CheckBox1->isChecked());
    // kOtherTile's own picture is 4 pixels wide.
    QCOMPARE(Picture().Width(), 4);
}

void EditorPictureTest::brokenRecordShowsNoPictureText() {
    Load();
    ClickCell(kBrokenTile);
    const Bitmap picture = Picture();
    QVERIFY(picture.IsBlankSize());
    // The blank picture for the broken record uses 15 bits per pixel.
    QCOMPARE(picture.Format(), PixelFormat::Bits15);
    // Black text from (10, 10) on; nothing above or left of it.
    bool textFound = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 150; ++x) {
            if (picture.Pixel(x, y) == kWhite) continue;
            // Any pixel that is not white in the 150x40 area must lie at (10, 10) or to its right
            // and below it.
            QVERIFY2(x >= 10 && y >= 10, qPrintable(QString("pixel at %1, %2").arg(x).arg(y)));
            textFound = true;
        }
    QVERIFY(textFound);
    // The next selection clears the flag.
    ClickCell(kPlainTile);
    QCOMPARE(Picture().Width(), 3);
}

void EditorPictureTest::pictureBoxPaintsTransparently() {
    PictureBox box;
    box.resize(257, 257);
    Bitmap picture(3, 2, PixelFormat::Bits15);
    picture.SetPixel(0, 0, Rgb(255, 0, 0));
    // The transparent colour is taken from the bottom-left pixel, so every pixel of that colour
    // becomes transparent, here (0, 1) and (2, 0).
    picture.SetPixel(0, 1, Rgb(0, 0, 255));  // bottom-left: the transparent colour
    picture.SetPixel(2, 0, Rgb(0, 0, 255));
    box.SetPicture(picture);
    const QImage& shown = box.Shown();
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(shown.pixel(0, 1)), 0);
    QCOMPARE(qAlpha(shown.pixel(2, 0)), 0);
    // Pixel (1, 0) was never set, and it is shown as white.
    QCOMPARE(shown.pixel(1, 0), qRgb(255, 255, 255));
    // What the widget paints: the background shows through the transparent pixels.
    box.setAutoFillBackground(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    box.setPalette(palette);
    const QImage painted = box.grab().toImage();
    QCOMPARE(painted.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(painted.pixel(2, 0), qRgb(0, 128, 0));
    QCOMPARE(painted.pixel(100, 100), qRgb(0, 128, 0));
}

void EditorPictureTest::qimageConversions() {
    for (PixelFormat format : {PixelFormat::Bits15, PixelFormat::Bits24}) {
        Bitmap bitmap(3, 2, format);
        bitmap.SetPixel(0, 0, Rgb(255, 0, 0));
        bitmap.SetPixel(1, 0, Rgb(0, 255, 0));
        // The channels 8, 16 and 248 are multiples of 8, so they survive 5 bits a channel
        // unchanged.
        bitmap.SetPixel(2, 1, Rgb(8, 16, 248));
        const QImage image = ToQImage(bitmap);
        QCOMPARE(image.format(), format == PixelFormat::Bits15 ? QImage::Format_RGB555 : QImage::Format_RGB888);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        // Pixel (1, 1) was never set, and it reads back as white.
        QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
        // Converting back must give a Bitmap equal to the one first written.
        QVERIFY(FromQImage(image) == bitmap);
    }
    // Any other format is read at 24 bits per pixel.
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.fill(qRgb(1, 2, 3));
    const Bitmap read = FromQImage(argb);
    QCOMPARE(read.Format(), PixelFormat::Bits24);
    QCOMPARE(read.Pixel(1, 0), Rgb(1, 2, 3));
}

// What the window's message seam shows: a modal box owned by no window, with the
// caption, the text as it is, one OK button and no icon.
void EditorPictureTest::messageBoxes_data() {
    // With kind "box", MessageBox is called with the row's caption. "plain" and "platform" give no
    // caption, and the title must be the application's display name.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");

    QTest::newRow("error") << "box" << "ERROR";
    QTest::newRow("success") << "box" << "SUCCES";
    QTest::newRow("plain message") << "plain" << QApplication::applicationDisplayName();
    QTest::newRow("platform error") << "platform" << QApplication::applicationDisplayName();
}

void EditorPictureTest::messageBoxes() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    // The text holds markup and entities; the box must show it unchanged, as plain text.
    const std::string text = "Cannot open file /tmp/<b>tile</b>&lt;1&gt;.bmp";
    QtMessages seam;
    struct Shown {
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::Information;
        QList<QAbstractButton*> buttons;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        bool modal = false;
        QWidget* owner = nullptr;
    } shown;
    // The box runs its own event loop; a timer looks at it and presses OK.
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms the timer looks for a visible QMessageBox among the top-level widgets. It copies
    // the box's properties, stops, and clicks OK, which ends the box's event loop so that the seam
    // call returns.
    connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible()) box = candidate;
        if (!box) return;
        poll.stop();
        shown = {box->windowTitle(), box->text(), box->textFormat(), box->icon(), box->buttons(), QMessageBox::NoButton,
                 box->isModal(), box->parentWidget()};
        // The standard role of the first button is read before it is clicked.
        if (!shown.buttons.isEmpty()) shown.button = box->standardButton(shown.buttons.first());
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();

    // The seam call blocks until the timer has pressed OK.
    if (kind == "box")
        seam.MessageBox(text, caption.toStdString());
    else if (kind == "plain")
        seam.ShowMessage(text);
    else
        seam.ShowPlatformError(text);

    QCOMPARE(shown.title, caption);
    QCOMPARE(shown.text, QString::fromStdString(text));
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttons.size(), 1);
    QCOMPARE(shown.button, QMessageBox::Ok);
    QVERIFY(shown.modal);
    QVERIFY(shown.owner == nullptr);
}

int RunEditorPictureTests(int argc, char** argv) {
    EditorPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorPictureTest.moc"
