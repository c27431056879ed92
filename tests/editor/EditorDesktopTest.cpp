// How the window behaves on a desktop: Return on a focused button, where the focus
// goes after Save and Cancel, the window kept on the screen, the tile list's focus
// rectangle, and an error box wide enough for its caption.

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "programs/quelmont/QuelmontForm.h"
#include "tests/editor/EditorFixture.h"

namespace {

enum class Press { Return, Enter, Space, Click };

}  // namespace

Q_DECLARE_METATYPE(Press)

namespace tess {

class EditorDesktopTest : public EditorFixture {
    Q_OBJECT

private slots:
    void focusedButtonPress_data();
    void focusedButtonPress();
    void returnInGotoLeavesTheEditor();
    void windowKeptOnScreen_data();
    void windowKeptOnScreen();
    void formPlacedOnTheScreen_data();
    void formPlacedOnTheScreen();
    void gridShowsItsFocus_data();
    void gridShowsItsFocus();
    void errorBoxShowsItsCaption();

private:
    void Activate() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QImage CellImage(int row, int column = 1) const {
        const QRect cell = form->StringGrid1->visualRect(form->TileList().index(row, column));
        return form->StringGrid1->viewport()->grab(cell).toImage();
    }
};

// Save and Cancel pressed from the keyboard as with the mouse; afterwards the tile
// list has the focus, so the next key typed changes no field.
void EditorDesktopTest::focusedButtonPress_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<Press>("press");

    for (const bool save : {true, false}) {
        const char* button = save ? "Save" : "Cancel";
        QTest::addRow("%s by Return", button) << save << Press::Return;
        QTest::addRow("%s by keypad Enter", button) << save << Press::Enter;
        QTest::addRow("%s by Space", button) << save << Press::Space;
        QTest::addRow("%s by mouse", button) << save << Press::Click;
    }
}

void EditorDesktopTest::focusedButtonPress() {
    QFETCH(bool, save);
    QFETCH(Press, press);
    Activate();
    Load();
    ClickCell(kOtherTile);  // gump 6; selecting writes "2" into vdest
    QCOMPARE(form->vdest->text(), QString("2"));
    Type(form->gump, "5");
    QVERIFY(EditorButtonsEnabled());

    QPushButton* button = save ? form->BitBtn1 : form->BitBtn2;
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    switch (press) {
        case Press::Return: QTest::keyClick(button, Qt::Key_Return); break;
        case Press::Enter: QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Press::Space: QTest::keyClick(button, Qt::Key_Space); break;
        case Press::Click: QTest::mouseClick(button, Qt::LeftButton); break;
    }

    QVERIFY(!EditorButtonsEnabled());
    QCOMPARE(form->State().LoadedTile.gump, save ? 5 : 6);
    QCOMPARE(form->gump->text(), QString(save ? "5" : "6"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->StringGrid1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
    QCOMPARE(form->vdest->text(), QString("2"));
    QCOMPARE(form->gump->text(), QString(save ? "5" : "6"));
}

// Return in the goto field moves the current cell and presses no button, while
// Save and Cancel stand enabled.
void EditorDesktopTest::returnInGotoLeavesTheEditor() {
    Activate();
    Load();
    ClickCell(kOtherTile);
    Type(form->gump, "5");
    QSignalSpy saves(form->BitBtn1, &QPushButton::clicked);
    QSignalSpy cancels(form->BitBtn2, &QPushButton::clicked);
    Type(form->Edit1, "7");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCOMPARE(form->StringGrid1->CurrentRow(), 7);
    QCOMPARE(saves.count(), 0);
    QCOMPARE(cancels.count(), 0);
}

void EditorDesktopTest::windowKeptOnScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    const QRect fullHd(0, 0, 1920, 1040);
    QTest::newRow("fits: stays") << QRect(192, 103, 796, 595) << fullHd << QPoint(192, 103);
    QTest::newRow("fits exactly at the corner") << QRect(124, 5, 796, 595) << QRect(0, 0, 920, 600) << QPoint(124, 5);
    QTest::newRow("one pixel too far right and down") << QRect(125, 6, 796, 595) << QRect(0, 0, 920, 600)
                                                      << QPoint(124, 5);
    // 1280 x 800 at a scale factor of 2, a 24-pixel panel at the top.
    QTest::newRow("scale 2, panel at the top") << QRect(192, 103, 796, 595) << QRect(0, 12, 640, 388) << QPoint(0, 12);
    QTest::newRow("above and left of the area") << QRect(-50, 0, 300, 200) << QRect(40, 30, 1000, 700)
                                                << QPoint(40, 30);
    QTest::newRow("second screen to the right") << QRect(1800, 103, 796, 435) << QRect(1920, 0, 1280, 1024)
                                                << QPoint(1920, 103);
    QTest::newRow("wider than the area, fits in height") << QRect(28, 62, 796, 435) << QRect(0, 0, 640, 480)
                                                         << QPoint(0, 45);
}

void EditorDesktopTest::windowKeptOnScreen() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(FitWindowInto(frame, available), placed);
}

// Both windows, built on this screen, stand where the placement puts their frame.
void EditorDesktopTest::formPlacedOnTheScreen_data() {
    QTest::addColumn<bool>("quelmont");
    QTest::newRow("tessarol") << false;
    QTest::newRow("quelmont") << true;
}

void EditorDesktopTest::formPlacedOnTheScreen() {
    QFETCH(bool, quelmont);
    const FormDescription& description = quelmont ? QuelmontForm() : TessarolForm();
    TForm1 window(description, messages, dialogs, SystemFileOps(), clipboard);
    const QRect wanted(description.left, description.top, description.outerWidth, description.outerHeight);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.pos(), FitWindowInto(wanted, available));
    if (available.contains(wanted)) QCOMPARE(window.pos(), wanted.topLeft());
    if (wanted.width() <= available.width() && wanted.height() <= available.height())
        QVERIFY(available.contains(QRect(window.pos(), wanted.size())));
}

void EditorDesktopTest::gridShowsItsFocus_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yellow");
    QTest::newRow("plain row") << kPlainTile << false;
    QTest::newRow("yellow row") << kOtherTile << true;  // the hooks name tile 2 animated
}

// The current cell carries a dotted frame in its text's colour while the tile list has
// the focus, and none when the focus is elsewhere; no other cell changes.
void EditorDesktopTest::gridShowsItsFocus() {
    QFETCH(int, row);
    QFETCH(bool, yellow);
    Activate();
    Load();
    ClickCell(row);
    QVERIFY(form->StringGrid1->hasFocus());
    const QColor text = yellow ? QColor(Qt::black) : form->StringGrid1->palette().color(QPalette::HighlightedText);
    // Pixels of the text's colour along the cell's top line, where no text reaches.
    const auto topLine = [&text](const QImage& cell) {
        int count = 0;
        for (int x = 0; x < cell.width(); ++x) count += cell.pixelColor(x, 0) == text ? 1 : 0;
        return count;
    };
    const QImage focused = CellImage(row);
    const QImage neighbour = CellImage(row + 1);
    QVERIFY2(topLine(focused) >= focused.width() / 3, qPrintable(QString::number(topLine(focused))));

    form->Edit1->setFocus(Qt::TabFocusReason);
    QVERIFY(!form->StringGrid1->hasFocus());
    QCOMPARE(topLine(CellImage(row)), 0);
    QCOMPARE(CellImage(row + 1), neighbour);

    form->StringGrid1->setFocus(Qt::TabFocusReason);
    QCOMPARE(CellImage(row), focused);
}

// The platform error box is wide enough for its caption in the title font.
void EditorDesktopTest::errorBoxShowsItsCaption() {
    const QString previousName = QApplication::applicationName();
    const QString caption = QStringLiteral("Quelmont static art editor");
    QApplication::setApplicationName(caption);
    QtMessages seam;
    int width = 0;
    QString title;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible()) continue;
            poll.stop();
            width = box->frameGeometry().width();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    seam.ShowPlatformError("Grid index out of range");
    QApplication::setApplicationName(previousName);

    QCOMPARE(title, caption);
    const int captionText = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(caption);
    QVERIFY2(width >= captionText, qPrintable(QString("box %1, caption %2").arg(width).arg(captionText)));
    QVERIFY2(width >= CaptionFittingWidth(caption), qPrintable(QString::number(width)));
}

int RunEditorDesktopTests(int argc, char** argv) {
    EditorDesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorDesktopTest.moc"
