/*
 * Sets up and drives the editor window for each test: init moves into a fresh scratch folder and
 * builds the tessarol form wired to the recording messages, dialogs, clipboard and hooks, and
 * cleanup undoes this in reverse order. WriteDataSet lays out the small data set as files named
 * relative to that folder. Load writes the data set and then presses the GO button, so it needs
 * init to have run first. The other helpers send real mouse and key events to the form's widgets.
 */
#include "tests/editor/EditorFixture.h"

#include <algorithm>

namespace tess {

void EditorFixture::init() {
    dir = std::make_unique<TempDir>();
    previousDir = std::filesystem::current_path();
    // Relative paths written later, such as ART.MUL and the config file, land in the scratch
    // folder because of this switch.
    std::filesystem::current_path(dir->Folder());
    messages.messages.clear();
    dialogs = ScriptedDialogs();
    clipboard.content.reset();
    hooks = RecordingHooks();
    extraVerdata.clear();
    fifthConfigLine.clear();
    form = std::make_unique<TForm1>(TessarolForm(), messages, dialogs, SystemFileOps(), clipboard);
    form->SetAnimationHooks(&hooks);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void EditorFixture::cleanup() {
    // The form goes first, while the current folder is still the scratch one; the folder is
    // removed only after the current path has left it.
    form.reset();
    std::filesystem::current_path(previousDir);
    dir.reset();
}

void EditorFixture::WriteDataSet() {
    test::ArtFiles art;
    art.Add(kPlainTile, test::SolidArtRecord(3, 2, kRed));
    art.Add(kOtherTile, test::SolidArtRecord(4, 4, kGreen));
    art.Add(kEmptyTile, Bytes(4, 0));
    art.Add(kBrokenTile, test::SolidArtRecord(251, 1, kRed));
    art.Add(kPatchedTile, test::SolidArtRecord(6, 6, kBlue));
    WriteFileBytes("ART.MUL", art.art);
    WriteFileBytes("ARTIDX.MUL", art.Index());
    Bytes tiles = test::TileDataFile(kRecords);
    TileRecord tall = test::NumberedTile(kTallTile);
    tall.height = kTallHeight;
    const auto tallBytes = tall.ToBytes();
    // Overwrites the numbered record at kTallTile's offset with the same record given height
    // kTallHeight.
    std::copy(tallBytes.begin(), tallBytes.end(), tiles.begin() + TileRecordOffset(kTallTile));
    WriteFileBytes("TILEDATA.MUL", tiles);
    std::vector<test::VerdataItem> verdata{
        {kFileIdArt, kStaticBlockBase + kPatchedTile, test::SolidArtRecord(5, 5, kRed)},
        {kFileIdTiles, kStaticBlockBase + kTile3Only, Bytes(37, 1)},
    };
    // Entries a test put in extraVerdata follow the fixture's own two.
    verdata.insert(verdata.end(), extraVerdata.begin(), extraVerdata.end());
    WriteFileBytes("VERDATA.MUL", test::VerdataFile(verdata));
    std::string config = Line("ART.MUL") + Line("ARTIDX.MUL") + Line("TILEDATA.MUL") + Line("VERDATA.MUL");
    if (!fifthConfigLine.empty()) config += Line(fifthConfigLine);
    WriteText(kConfigFileName, config);
}

void EditorFixture::Load() {
    WriteDataSet();
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    // Any recorded message fails the load, so the data set must open without a message.
    QVERIFY(messages.messages.empty());
    QVERIFY(form->State().Files.StaticFilesOpen());
}

void EditorFixture::ClickCell(int row, int column, Qt::MouseButton button) {
    const QModelIndex index = form->TileList().index(row, column);
    // Scrolling first keeps the cell's visual rectangle inside the viewport, so the click lands on
    // that row.
    form->StringGrid1->scrollTo(index);
    QTest::mouseClick(form->StringGrid1->viewport(), button, {}, form->StringGrid1->visualRect(index).center());
}

void EditorFixture::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Selecting all makes the typed text replace the field's content rather than add to it.
    edit->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // A key of a keyboard layout beyond ASCII: no key code of its own, only its text.
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The whole text in one change, as a paste over the selection gives it.
void EditorFixture::Paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

// A right click on the picture, delivered through the window as the platform delivers it.
void EditorFixture::OpenPopup() {
    QSignalSpy aboutToShow(form->PopupMenu1, &QMenu::aboutToShow);
    // Point (40, 40) of the picture in the form's coordinates, since the click is sent to the
    // window handle.
    const QPoint at = form->Image1->mapTo(form.get(), QPoint(40, 40));
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    QCOMPARE(aboutToShow.count(), 1);
}

// A click on an item of the open popup menu.
void EditorFixture::ClickItem(const char* name) {
    QMenu* menu = form->PopupMenu1;
    auto* item = menu->findChild<QAction*>(name);
    QVERIFY(item && menu->isVisible() && item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QVERIFY(!menu->isVisible());
}

bool EditorFixture::EditorButtonsEnabled() const {
    const bool save = form->BitBtn1->isEnabled();
    // The three buttons always change together.
    if (form->BitBtn2->isEnabled() != save || form->BitBtn3->isEnabled() != save) return !save;
    return save;
}

}  // namespace tess
