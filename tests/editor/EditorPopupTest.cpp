// The destination field and the picture's popup menu: enabling, patches, clipboard and bitmap files.

#include "tests/editor/EditorFixture.h"

namespace tess {

// Each slot with a _data partner runs once for each row. The fixture's helpers OpenPopup,
// ClickItem and Type drive the window's popup menu and edit fields.
class EditorPopupTest : public EditorFixture {
    Q_OBJECT

private slots:
    void namesInTheCodePage();
    void vdest_data();
    void vdest();
    void popupMenuItems();
    void popupEnabling_data();
    void popupEnabling();
    void patchFromTheWindow_data();
    void patchFromTheWindow();
    void patchNeedsADestination_data();
    void patchNeedsADestination();
    void clipboardAndBitmapFiles();
};

// ---- the destination field ----

void EditorPopupTest::vdest_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // vdest accepts only text that forms a tile number up to 16384. A keystroke that would make
    // anything else empties the field rather than keeping the old text; "163840", for example, is
    // past 16384.
    QTest::newRow("16384 kept") << "" << "16384" << "16384";
    QTest::newRow("one more digit empties") << "16384" << "0" << "";
    QTest::newRow("minus into empty") << "" << "-" << "";
    QTest::newRow("letter into empty") << "" << "a" << "";
    QTest::newRow("letter after number") << "12" << "a" << "";
    QTest::newRow("number after number") << "12" << "3" << "123";
}

void EditorPopupTest::vdest() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    form->vdest->setText(start);
    form->vdest->setFocus();
    // end(false) puts the cursor after the starting text without selecting it, so the typed keys
    // are appended.
    form->vdest->end(false);
    QTest::keyClicks(form->vdest, typed);
    QCOMPARE(form->vdest->text(), shown);
}

// ---- the picture's popup menu ----

void EditorPopupTest::popupMenuItems() {
    const QList<QAction*> items = form->PopupMenu1->actions();
    const QStringList names{"Savebitmap1", "SaveasDAT1", "openBMP1", "N2", "patchtoVERDATA1",
                            "patchandkeepDAT1", "N3", "Pastebitmap1", "c1"};
    const QStringList captions{"Save bitmap", "Save as .DAT", "open .BMP", "", "patch to VERDATA",
                               "patch and keep DAT", "", "Paste bitmap", "copy to clipboard"};
    QCOMPARE(items.size(), names.size());
    // The names, captions and order must all match. Separators are exactly the items with an empty
    // caption, and no item has a shortcut.
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->objectName(), names[i]);
        QCOMPARE(items[i]->text(), captions[i]);
        QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
        QVERIFY(items[i]->shortcut().isEmpty());
    }

    // Opened at the pointer, its states set anew at every opening.
    form->move(0, 0);
    OpenPopup();
    QCOMPARE(form->PopupMenu1->pos(), form->Image1->mapToGlobal(QPoint(40, 40)));
    // Before a load, "patch to VERDATA" is disabled; after a load and a selection, the next
    // opening enables it.
    QVERIFY(!form->patchtoVERDATA1->isEnabled());
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    QVERIFY(!form->PopupMenu1->isVisible());
    Load();
    ClickCell(kPlainTile);
    OpenPopup();
    QVERIFY(form->patchtoVERDATA1->isEnabled());

    // The items are the form's: a form without "copy to clipboard" has none.
    static const MenuItemDescription withoutCopy[] = {{"openBMP1", "open .BMP"}, {"Pastebitmap1", "Paste bitmap"}};
    FormDescription other = TessarolForm();
    other.sharedPopupItems = withoutCopy;
    other.ownPopupItems = {};
    // A second window built from a form that lists only two items. The pointers of the missing
    // items stay null, and PopupMenu1Popup must still run without them.
    TForm1 second(other, messages, dialogs, SystemFileOps(), clipboard);
    QCOMPARE(second.PopupMenu1->actions().size(), 2);
    QVERIFY(second.c1 == nullptr && second.Savebitmap1 == nullptr);
    second.PopupMenu1Popup();
}

void EditorPopupTest::popupEnabling_data() {
    QTest::addColumn<int>("row");  // -1: nothing selected, the blank picture
    QTest::addColumn<bool>("clipboardBitmap");
    QTest::addColumn<QStringList>("enabled");

    // These items are enabled whenever a tile's picture is shown. Pastebitmap1 is added only when
    // the clipboard holds a bitmap.
    const QStringList picture{"Savebitmap1", "SaveasDAT1", "openBMP1", "patchtoVERDATA1", "patchandkeepDAT1", "c1"};
    QTest::newRow("blank picture") << -1 << false << QStringList{"openBMP1"};
    QTest::newRow("blank picture, clipboard bitmap") << -1 << true << QStringList{"openBMP1", "Pastebitmap1"};
    QTest::newRow("tile shown, clipboard bitmap") << kPlainTile << true << picture + QStringList{"Pastebitmap1"};
    QTest::newRow("tile shown, no clipboard bitmap") << kPlainTile << false << picture;
    // A broken record shows no picture, so only "open .BMP" remains enabled.
    QTest::newRow("no picture defined") << kBrokenTile << false << QStringList{"openBMP1"};
}

void EditorPopupTest::popupEnabling() {
    QFETCH(int, row);
    QFETCH(bool, clipboardBitmap);
    QFETCH(QStringList, enabled);
    Load();
    if (row >= 0) ClickCell(row);
    // A bitmap in the fake clipboard is what enables "Paste bitmap".
    if (clipboardBitmap) clipboard.content = Bitmap(20, 10, PixelFormat::Bits24);
    // Each item starts in the state it must leave; "open .BMP" is never changed.
    const QList<QAction*> items = form->PopupMenu1->actions();
    for (QAction* item : items)
        if (item->objectName() != QLatin1String("openBMP1")) item->setEnabled(!enabled.contains(item->objectName()));

    OpenPopup();

    // Separators are skipped, and openBMP1 is checked too, since every row lists it as enabled.
    for (QAction* item : items)
        if (!item->isSeparator()) QCOMPARE(item->isEnabled(), enabled.contains(item->objectName()));
}

void EditorPopupTest::patchFromTheWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromBitmapFile");  // else the selected tile's own picture
    QTest::addColumn<int>("destination");      // -1: the selected tile, as the selection wrote it

    // -1 keeps vdest as the selection wrote it, that is, the selected tile's own number.
    QTest::newRow("patch to VERDATA, the tile onto itself") << "patchtoVERDATA1" << false << -1;
    QTest::newRow("open .BMP, patch to VERDATA onto another tile") << "patchtoVERDATA1" << true << 20;
    QTest::newRow("patch and keep DAT onto another tile") << "patchandkeepDAT1" << false << 21;
}

void EditorPopupTest::patchFromTheWindow() {
    QFETCH(QString, command);
    QFETCH(bool, fromBitmapFile);
    QFETCH(int, destination);
    Load();
    ClickCell(kPlainTile);
    if (fromBitmapFile) {
        // Channels of 0, 132 and 255 survive the 5 bits a channel of the art files.
        Bitmap bitmap(7, 5, PixelFormat::Bits24);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) bitmap.SetPixel(x, y, x < 3 ? Rgb(255, 0, 132) : Rgb(0, 132, 255));
        // The bitmap is saved as in.bmp, and the fake open dialog answers with that path, so "open
        // .BMP" makes it the shown 7x5 picture.
        QVERIFY(WriteBmpFile(bitmap, dir->Folder() + "in.bmp"));
        dialogs.openAnswer = dir->Folder() + "in.bmp";
        OpenPopup();
        ClickItem("openBMP1");
        QVERIFY(Picture() == bitmap);
        QCOMPARE(form->Image1->Shown().size(), QSize(7, 5));
    }
    if (destination >= 0)
        Type(form->vdest, QString::number(destination));
    else
        destination = kPlainTile;
    const std::string datPath = dir->Folder() + "kept.dat";
    dialogs.saveAnswer = datPath;
    // The record the patch must append is encoded from a copy of the shown picture; patched is
    // kept for the pixel check at the end.
    const Bitmap patched = Picture();
    Bitmap encoded = patched;
    std::vector<std::uint8_t> record;
    QCOMPARE(EncodeStaticArtRecord(encoded, record), EncodeError::None);
    const Bytes before = ReadFileBytes("VERDATA.MUL");
    // The destination must not be marked before the patch.
    QVERIFY(!form->TileList().IsMarked(destination));

    OpenPopup();
    ClickItem(command.toLatin1().constData());

    // Exactly one success box is shown, and the hooks are told once to rebuild.
    QCOMPARE(messages.messages, (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box,
                                                               "patch completed succesfully", "SUCCES"}}));
    QCOMPARE(hooks.rebuilds, 1);
    const Bytes after = ReadFileBytes("VERDATA.MUL");
    // VERDATA.MUL grows by 20 bytes plus the record, and its last bytes are the record itself.
    QCOMPARE(after.size(), before.size() + 20 + record.size());
    QVERIFY(std::equal(record.begin(), record.end(), after.end() - static_cast<std::ptrdiff_t>(record.size())));
    QCOMPARE(form->TileList().Cell(0, destination), QString("*"));
    // No mirtoc.dat is left behind. The DAT file exists only for "patch and keep DAT", and then it
    // holds the same record.
    QVERIFY(!FileExists("mirtoc.dat"));
    QCOMPARE(FileExists(datPath), command == "patchandkeepDAT1");
    if (FileExists(datPath)) QVERIFY(ReadFileBytes(datPath) == record);

    // Selected again with "Default to Verdata": the patched picture, pixel for pixel.
    ClickCell(kOtherTile);
    ClickCell(destination);
    QVERIFY(form->CheckBox1->isChecked());
    const Bitmap shown = Picture();
    QCOMPARE(QSize(shown.Width(), shown.Height()), QSize(patched.Width(), patched.Height()));
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) QCOMPARE(shown.Pixel(x, y), patched.Pixel(x, y));
    // Reselecting the tile adds no message to the single success box.
    QCOMPARE(messages.messages.size(), std::size_t{1});
}

void EditorPopupTest::patchNeedsADestination_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("datWritten");

    QTest::newRow("patch to VERDATA") << "patchtoVERDATA1" << false;
    QTest::newRow("patch and keep DAT: the DAT file first") << "patchandkeepDAT1" << true;
}

void EditorPopupTest::patchNeedsADestination() {
    QFETCH(QString, command);
    QFETCH(bool, datWritten);
    Load();
    ClickCell(kPlainTile);
    form->vdest->setFocus();
    // Select all and Backspace leave vdest empty.
    form->vdest->selectAll();
    QTest::keyClick(form->vdest, Qt::Key_Backspace);
    QVERIFY(form->vdest->text().isEmpty());
    const std::string datPath = dir->Folder() + "tile.dat";
    dialogs.saveAnswer = datPath;
    const Bytes before = ReadFileBytes("VERDATA.MUL");

    OpenPopup();
    ClickItem(command.toLatin1().constData());

    // The patch is refused with one error box. VERDATA.MUL and the marks stay unchanged, but
    // "patch and keep DAT" has already written its DAT file by then.
    QCOMPARE(messages.messages, (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box,
                                                               "select VERDATA destination", "ERROR"}}));
    QCOMPARE(hooks.rebuilds, 1);  // told after every patch command, whatever happened
    QVERIFY(ReadFileBytes("VERDATA.MUL") == before);
    QVERIFY(!form->TileList().IsMarked(kPlainTile));
    QVERIFY(!FileExists("mirtoc.dat"));
    QCOMPARE(FileExists(datPath), datWritten);
}

void EditorPopupTest::clipboardAndBitmapFiles() {
    Load();
    ClickCell(kOtherTile);
    const Bitmap green = Picture();
    OpenPopup();
    // "copy to clipboard" puts the shown picture in the fake clipboard.
    ClickItem("c1");
    QVERIFY(clipboard.content == green);

    ClickCell(kPlainTile);
    OpenPopup();
    // "Paste bitmap" replaces kPlainTile's picture with the copied 4x4 picture.
    ClickItem("Pastebitmap1");
    QVERIFY(Picture() == green);
    QCOMPARE(form->Image1->Shown().size(), QSize(4, 4));

    // "Save bitmap" and File > "Save &As..." save the shown picture alike.
    dialogs.saveAnswer = dir->Folder() + "popup.bmp";
    OpenPopup();
    ClickItem("Savebitmap1");
    dialogs.saveAnswer = dir->Folder() + "menu.bmp";
    form->FileSaveAsItem->trigger();
    // Both files must load back as the same picture.
    for (const char* name : {"popup.bmp", "menu.bmp"}) {
        const BmpLoadResult saved = LoadBmpFile(dir->Folder() + name);
        QVERIFY2(saved.bitmap && *saved.bitmap == green, name);
    }

    // "Save as .DAT" encodes: the picture is 24 bits per pixel from then on.
    dialogs.saveAnswer = dir->Folder() + "tile.dat";
    OpenPopup();
    ClickItem("SaveasDAT1");
    QVERIFY(FileExists(dir->Folder() + "tile.dat"));
    // Once encoded, the shown picture stays at 24 bits per pixel, and no error was shown.
    QCOMPARE(Picture().Format(), PixelFormat::Bits24);
    QVERIFY(messages.messages.empty());
}

void EditorPopupTest::namesInTheCodePage() {
    WriteDataSet();
    // Tile 9 named in code page bytes: \u00e9, the euro sign and the five bytes the code page leaves undefined.
    const std::string stored = "caf\xE9 \x80\x81\x8D\x8F\x90\x9D";
    // Tile 9's name field starts 17 bytes into its record and is 20 bytes long; nameBytes rereads
    // those 20 bytes from the file.
    const auto at = static_cast<std::size_t>(TileRecordOffset(9)) + 17;
    const auto nameBytes = [at] {
        const Bytes file = ReadFileBytes("TILEDATA.MUL");
        return std::string(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 20));
    };
    Bytes file = ReadFileBytes("TILEDATA.MUL");
    // The old name is zeroed first, so that none of its bytes follows the shorter stored name.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), 20, std::uint8_t{0});
    std::copy(stored.begin(), stored.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    WriteFileBytes("TILEDATA.MUL", file);
    // SpeedButton1 loads the changed file.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);

    // The five undefined bytes appear as the control characters with the same numbers, U+0081 to
    // U+009D.
    const QString shown = QString::fromUtf8("caf\u00e9 \u20ac\u0081\u008d\u008f\u0090\u009d");
    QCOMPARE(form->TileList().Cell(2, 9), shown);
    ClickCell(9);
    QCOMPARE(form->naam->text(), shown);
    // Selecting the tile alone leaves the editor buttons disabled.
    QVERIFY(!EditorButtonsEnabled());

    // Saving another field writes the name back byte for byte.
    Type(form->gewicht, "7");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    // The untouched name is written back unchanged: its 11 bytes followed by 9 zero bytes.
    QCOMPARE(nameBytes(), stored + std::string(20 - stored.size(), '\0'));

    // A typed name is saved as its code page bytes, one a character, never as "?".
    const QString typed = QString::fromUtf8("\u00e9p\u00e9e \u20ac");
    Type(form->naam, typed);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    // The six typed characters become six bytes, padded with 14 zero bytes up to 20.
    QCOMPARE(nameBytes(), std::string("\xE9p\xE9" "e \x80") + std::string(14, '\0'));
    QCOMPARE(form->TileList().Cell(2, 9), typed);
    ClickCell(10);
    // Selecting another tile and then tile 9 again reads the name back from the file as it was
    // typed.
    ClickCell(9);
    QCOMPARE(form->naam->text(), typed);
}

int RunEditorPopupTests(int argc, char** argv) {
    // qExec runs every slot of the test object with the given command line and returns 0 when all
    // of them pass.
    EditorPopupTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorPopupTest.moc"
