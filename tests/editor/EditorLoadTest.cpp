// The load, the tile list with goto and the grid's clicks, and the whole demo set.

#include "tests/editor/EditorFixture.h"
#include "sample/SampleData.h"

namespace tess {

// Qt Test runs each slot in declaration order, and a slot with a _data partner runs once for each
// row added there. The fields form, messages, hooks, dialogs and dir come from EditorFixture, as
// do the helpers Load, ClickCell, Type and Picture.
class EditorLoadTest : public EditorFixture {
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void loadFillsOnlyRowsWithRecords();
    void selectionWaitsForTheLoad();
    void exitRunsFormDestroy();
    void installedAnimationEditorGoesWithTheWindow();
    void focusAndTabOrder();
    void gotoNumber_data();
    void gotoNumber();
    void gridClicksRunTheSelection();
    void gridInputBesideTheClick_data();
    void gridInputBesideTheClick();
    void arrowKeysShowEachTile();
    void animatedRowsArePaintedYellow();
    void demoDataSet();
};

// ---- the load ----

void EditorLoadTest::load_data() {
    // A null config means no fileloc.cfg is written at all. The errors are the exact texts shown,
    // in order, with {dir} standing for the test folder. marked says whether the patched tiles get
    // their marks.
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("marked");

    // QString() is null rather than empty, so load() removes the config and writes none; the load
    // then stops with one error and marks nothing.
    QTest::newRow("no fileloc.cfg") << QString() << QStringList{"config file not found\n{dir}/fileloc.cfg"} << false;
    // Only three names are given, so the fourth file, VERDATA.MUL, has no path; the load reports
    // that and marks no tile.
    QTest::newRow("three lines") << "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\n" << QStringList{"VERDATA.MUL not found\n({dir}/fileloc.cfg names no path for it)"}
                                 << false;
    // Blanks around each name and CR LF line ends are dropped, so all four files are found and the
    // marks appear.
    QTest::newRow("CR LF and spaces") << "  ART.MUL \r\n\tARTIDX.MUL\r\nTILEDATA.MUL   \r\n VERDATA.MUL\r\n"
                                      << QStringList{} << true;
    // An empty first line leaves ART.MUL without a path even though the other three names follow
    // it.
    QTest::newRow("blank first line") << "\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n" << QStringList{"ART.MUL not found\n({dir}/fileloc.cfg names no path for it)"}
                                      << false;
    // 199 characters name ART.MUL; the other 51 of the 250-character line are read as line 2.
    const QString artPath = QString("./").repeated(95) + "./ART.MUL";
    // 20 times "./" is 40 characters, and "/ARTIDX.MUL" adds 11, giving 51; artPath is 95 times
    // "./" (190 characters) plus "./ART.MUL" (9), giving 199.
    const QString idxPath = QString("./").repeated(20) + "/ARTIDX.MUL";
    // Q_ASSERT checks the split point the row relies on; it is compiled out in release builds.
    Q_ASSERT(artPath.size() == 199 && idxPath.size() == 51);
    QTest::newRow("250-character first line") << artPath + idxPath + "\nTILEDATA.MUL\nVERDATA.MUL\n" << QStringList{}
                                              << true;
}

void EditorLoadTest::load() {
    QFETCH(QString, config);
    QFETCH(QStringList, errors);
    QFETCH(bool, marked);
    WriteDataSet();
    // The config is removed after the data set is written, so a row with a null config really has
    // none.
    std::filesystem::remove(kConfigFileName);
    if (!config.isNull()) WriteText(kConfigFileName, config.toStdString());

    // SpeedButton1 runs the load; every message box it shows is recorded in messages instead of
    // being shown.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);

    QStringList shown;
    for (const auto& m : messages.messages) {
        // Every recorded message must carry the caption ERROR; only the texts are collected for
        // the comparison.
        QCOMPARE(m.caption, std::string("ERROR"));
        shown << QString::fromStdString(m.text);
    }
    // Each expected text goes through test::InFolder with the test folder before comparing, since
    // the rows name that folder as {dir}.
    for (QString& error : errors) error = QString::fromStdString(test::InFolder(error.toStdString(), dir->Folder()));
    QCOMPARE(shown, errors);
    const TileListModel& list = form->TileList();
    // Both patched tiles are marked exactly when the load succeeded, while kPlainTile is never
    // marked.
    QCOMPARE(list.IsMarked(kPatchedTile), marked);
    QCOMPARE(list.IsMarked(kTile3Only), marked);
    QVERIFY(!list.IsMarked(kPlainTile));
    // The expected name of tile 12 follows whether TILEDATA.MUL was actually opened, not the row's
    // result: column 2 shows "tile 12" only when it was open, and is blank otherwise.
    const bool filled = form->State().Files.TileData.IsOpen();
    QCOMPARE(list.Cell(2, 12), filled ? QString("tile 12") : QString());
}

void EditorLoadTest::loadFillsOnlyRowsWithRecords() {
    Load();
    const TileListModel& list = form->TileList();
    // Column 1 numbers the rows that have records, from 0 to kRecords - 1, and column 2 names
    // them. Rows from kRecords on stay blank, although the model always has 16385 rows, one for
    // each tile number from 0 to 16384.
    QCOMPARE(list.Cell(1, 0), QString("0"));
    QCOMPARE(list.Cell(1, kRecords - 1), QString::number(kRecords - 1));
    QCOMPARE(list.Cell(2, kRecords - 1), QString("tile %1").arg(kRecords - 1));
    QCOMPARE(list.Cell(1, kRecords), QString());
    QCOMPARE(list.Cell(2, kRecords), QString());
    // Column 0 holds the mark "*" of a patched tile.
    QCOMPARE(list.Cell(0, kPatchedTile), QString("*"));
    QCOMPARE(list.rowCount(), 16385);
    // A menu load runs the same handler; the marks of the first load stay.
    form->FileOpenItem->trigger();
    // The second load must raise no error, and it keeps the mark set by the first.
    QVERIFY(messages.messages.empty());
    QVERIFY(list.IsMarked(kPatchedTile));
}

void EditorLoadTest::selectionWaitsForTheLoad() {
    // Without a load, a click changes nothing: SelectedTile stays 0, vdest stays empty, the
    // picture stays blank-sized and no error is shown.
    ClickCell(kPlainTile);
    QCOMPARE(form->State().SelectedTile, 0);
    QVERIFY(form->vdest->text().isEmpty());
    QVERIFY(form->State().Picture.IsBlankSize());
    QVERIFY(messages.messages.empty());
}

void EditorLoadTest::exitRunsFormDestroy() {
    Load();
    // The window leaves the fixture's ownership so that WA_DeleteOnClose can delete it when File >
    // Exit closes it.
    TForm1* window = form.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The QPointer turns null once the window is deleted; QTRY_VERIFY waits for that, since the
    // deletion comes later through the event loop.
    QPointer<TForm1> watched(window);
    window->FileExitItem->trigger();
    QTRY_VERIFY(watched.isNull());
    // FormDestroy must have run exactly once during the close, with no message shown.
    QCOMPARE(hooks.destroys, 1);
    QVERIFY(messages.messages.empty());
}

// An animation editor installed as the program installs it belongs to the window:
// it sees FormDestroy and goes with the window, while the controls still stand.
void EditorLoadTest::installedAnimationEditorGoesWithTheWindow() {
    // Owned logs each call it receives. On its own deletion it logs whether StringGrid1 still
    // existed; grid_ is a QPointer, which becomes null once that widget is destroyed.
    class Owned final : public AnimationEditorHooks {
    public:
        Owned(std::vector<std::string>& events, TForm1& window) : events_(events), grid_(window.StringGrid1) {}
        ~Owned() override { events_.push_back(grid_ ? "deleted, controls alive" : "deleted after the controls"); }
        void LoadAnimations() override { events_.push_back("load"); }
        void OnTileSelected(std::int32_t, const QString&) override {}
        bool IsTileAnimated(const QString&) const override { return false; }
        void OnFormDestroy() override { events_.push_back("FormDestroy"); }

    private:
        std::vector<std::string>& events_;
        QPointer<QWidget> grid_;
    };
    std::vector<std::string> events;
    // This test builds a window of its own, not the fixture's, so that reset() decides the moment
    // of deletion.
    auto window = std::make_unique<TForm1>(TessarolForm(), messages, dialogs, SystemFileOps(), clipboard);
    window->InstallAnimationEditor(std::make_unique<Owned>(events, *window));
    // SpeedButton2 makes the installed editor load its animations, which gives the "load" entry.
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    window.reset();
    // The expected order is the load, then FormDestroy, then the editor's deletion while the grid
    // still stood.
    QCOMPARE(events, (std::vector<std::string>{"load", "FormDestroy", "deleted, controls alive"}));
}

void EditorLoadTest::focusAndTabOrder() {
    // The grid holds the focus when the window opens.
    QCOMPARE(QApplication::focusWidget(), form->StringGrid1);
    // The tab order follows the form's numbers: CheckBox10 comes after CheckBox9, not at its place on screen.
    QStringList expected{"StringGrid1", "Edit1", "CheckBox1", "naam", "gewicht", "hoogte", "laag", "gump", "klasse", "kleur"};
    // CheckBox2 to CheckBox33 follow the seven fields in number order.
    for (int box = 2; box <= 33; ++box) expected << QString("CheckBox%1").arg(box);
    expected << QStringList{"BitBtn1", "BitBtn2", "BitBtn3", "vdest", "CheckDefault"};
    // The animation editor's edits follow, p1 after p8.
    for (int k = 2; k <= 8; ++k) expected << QString("p%1").arg(k);
    expected << QStringList{"p1", "animcount", "delay"};
    QStringList order;
    QWidget* widget = form->StringGrid1;
    // The walk follows the focus chain from the grid and keeps only widgets that accept Tab focus.
    // The size guard ends the walk if the chain never returns to the grid; it leaves at most one
    // name too many, so the comparison still fails and shows the list.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form->StringGrid1 && order.size() <= expected.size());
    QCOMPARE(order, expected);

    // The speed buttons take no focus: an edit keeps it through their clicks.
    form->naam->setFocus();
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    // naam still has the focus after both speed buttons were clicked.
    QCOMPARE(QApplication::focusWidget(), form->naam);
}

// ---- goto and the grid's clicks ----

void EditorLoadTest::gotoNumber_data() {
    // text is typed into Edit1, and startColumn is the column of the row-3 cell clicked first. row
    // is the expected current row, and selections are the rows the hooks see after that first
    // click. outOfRange expects the platform error.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("row");
    QTest::addColumn<std::vector<int>>("selections");
    QTest::addColumn<bool>("outOfRange");

    // Text that is no tile number, such as abc or -5, goes to row 0, and row 0 is selected once.
    QTest::newRow("abc") << "abc" << 0 << 0 << std::vector<int>{0} << false;
    QTest::newRow("-5") << "-5" << 0 << 0 << std::vector<int>{0} << false;
    // "$1F" is read as hexadecimal: 0x1F is 31.
    QTest::newRow("hexadecimal") << "$1F" << 0 << 31 << std::vector<int>{31} << false;
    QTest::newRow("last row") << "16384" << 0 << 16384 << std::vector<int>{16384} << false;
    // From column 2 the column move is a click of its own, for the old row.
    QTest::newRow("from column 2") << "9" << 2 << 9 << std::vector<int>{3, 9} << false;
    // Row 3, column 0 is already the current cell, so nothing is selected again.
    QTest::newRow("same cell") << "3" << 0 << 3 << std::vector<int>{} << false;
    // 16385 is past the last row. The column move to 0 still selects row 3, and then the platform
    // error "Grid index out of range" is shown while the grid stays on row 3.
    QTest::newRow("16385") << "16385" << 2 << 3 << std::vector<int>{3} << true;
}

void EditorLoadTest::gotoNumber() {
    QFETCH(QString, text);
    QFETCH(int, startColumn);
    QFETCH(int, row);
    QFETCH(std::vector<int>, selections);
    QFETCH(bool, outOfRange);
    Load();
    ClickCell(3, startColumn);
    // The selections made by the start click are cleared, so only those from the goto are
    // compared.
    hooks.selections.clear();

    Type(form->Edit1, text);
    QTest::keyClick(form->Edit1, Qt::Key_Return);

    // Whatever was typed, the goto leaves the current column at 0.
    QCOMPARE(form->StringGrid1->CurrentColumn(), 0);
    QCOMPARE(form->StringGrid1->CurrentRow(), row);
    QCOMPARE(hooks.selections, selections);
    if (outOfRange) {
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].kind, RecordedMessage::Kind::Platform);
        QCOMPARE(messages.messages[0].text, std::string("Grid index out of range"));
    } else {
        QVERIFY(messages.messages.empty());
        QCOMPARE(form->State().SelectedTile, row);
    }
}

void EditorLoadTest::gridClicksRunTheSelection() {
    Load();
    ClickCell(kPlainTile);
    QCOMPARE(hooks.selections, std::vector<int>{kPlainTile});
    // A click on the cell that is already current runs it again; Qt reports no move for it.
    ClickCell(kPlainTile);
    QCOMPARE(hooks.selections, (std::vector<int>{kPlainTile, kPlainTile}));
    // Another column of the same row is a move of its own.
    ClickCell(kPlainTile, 2);
    // Only the count is checked: the move to column 2 adds a third selection.
    QCOMPARE(hooks.selections.size(), std::size_t{3});
    const QRect cell = form->StringGrid1->visualRect(form->TileList().index(kOtherTile, 2));
    // A double click on another row still selects it, and records its point in LastPressPoint.
    QTest::mouseDClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(hooks.selections.back(), kOtherTile);
    QCOMPARE(form->LastPressPoint, cell.center());
    QCOMPARE(form->State().SelectedTile, kOtherTile);
    // Another key than Enter in the goto field moves nothing.
    const std::size_t before = hooks.selections.size();
    Type(form->Edit1, "12");
    // Tab leaves the goto field without running it, so no selection is added.
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    QCOMPARE(hooks.selections.size(), before);
}

// Input that is no left click on a cell: the current cell stays where it is and stays
// the one selected cell; only a double click still runs the selection.
void EditorLoadTest::gridInputBesideTheClick_data() {
    // input names the action to perform on the grid; selections are the rows the hooks must see
    // after it.
    QTest::addColumn<QString>("input");
    QTest::addColumn<std::vector<int>>("selections");

    QTest::newRow("right click on another row") << "right click" << std::vector<int>{};
    QTest::newRow("middle click on another row") << "middle click" << std::vector<int>{};
    QTest::newRow("right double click on another row") << "right double click" << std::vector<int>{};
    QTest::newRow("click right of the last column") << "click beside" << std::vector<int>{};
    QTest::newRow("drag from right of the last column") << "drag from beside" << std::vector<int>{};
    // A double click beside the last column selects the current row again, while a single click
    // there selects nothing.
    QTest::newRow("double click right of the last column") << "double click beside" << std::vector<int>{kPatchedTile};
    QTest::newRow("typing a digit") << "3" << std::vector<int>{};
    // A Ctrl+click on the current cell selects it again, but must not clear it from the selection
    // model.
    QTest::newRow("Ctrl+click on the current cell") << "control click" << std::vector<int>{kPatchedTile};
    QTest::newRow("Ctrl+Space") << "control space" << std::vector<int>{};
}

void EditorLoadTest::gridInputBesideTheClick() {
    QFETCH(QString, input);
    QFETCH(std::vector<int>, selections);
    Load();
    // ClickCell(kPatchedTile) leaves the current cell at column 1, and every row expects the grid
    // to stay there.
    ClickCell(kPatchedTile);
    hooks.selections.clear();
    TileGrid* grid = form->StringGrid1;
    QWidget* viewport = grid->viewport();
    // other is the centre of the cell three rows down in column 1, and current is the centre of
    // the current cell.
    const QPoint other = grid->visualRect(form->TileList().index(kPatchedTile + 3, 1)).center();
    const QPoint current = grid->visualRect(grid->currentIndex()).center();
    // beside lies 3 pixels right of column 2, the last column, on other's row; the VERIFY makes
    // sure that point is still inside the viewport.
    const QPoint beside(grid->columnViewportPosition(2) + grid->columnWidth(2) + 3, other.y());
    QVERIFY(beside.x() < viewport->width());
    // pressed is where LastPressPoint must end up: each mouse press records its point even when it
    // selects nothing, while keyboard input leaves the last recorded press.
    QPoint pressed = other;

    if (input == "right click") {
        QTest::mouseClick(viewport, Qt::RightButton, {}, other);
    } else if (input == "middle click") {
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, other);
    } else if (input == "right double click") {
        // A plain right click comes first, as a real double click is always preceded by a click.
        QTest::mouseClick(viewport, Qt::RightButton, {}, other);
        QTest::mouseDClick(viewport, Qt::RightButton, {}, other);
    } else if (input == "click beside" || input == "double click beside" || input == "drag from beside") {
        pressed = beside;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, beside);
        if (input == "double click beside") QTest::mouseDClick(viewport, Qt::LeftButton, {}, beside);
        if (input == "drag from beside") {
            // The drag starts beside the grid and is released on another row; it must neither move
            // the current cell nor select a range.
            QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
            QTest::mouseMove(viewport, other);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, other);
        }
    } else if (input == "control click") {
        pressed = current;
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, current);
    } else if (input == "control space") {
        pressed = form->LastPressPoint;
        QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
    } else {
        pressed = form->LastPressPoint;
        // Any other input string is typed into the grid as keystrokes, here the digit "3".
        QTest::keyClicks(grid, input);
    }

    // For every input, the current cell stays at kPatchedTile, column 1, it is the only selected
    // index, and the grid keeps the focus.
    QCOMPARE(hooks.selections, selections);
    QCOMPARE(grid->CurrentRow(), kPatchedTile);
    QCOMPARE(grid->CurrentColumn(), 1);
    QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
    QCOMPARE(form->LastPressPoint, pressed);
    QVERIFY(grid->hasFocus());
}

void EditorLoadTest::arrowKeysShowEachTile() {
    Load();
    ClickCell(0);
    form->StringGrid1->setFocus();
    // These are the picture sizes of rows 1, 2 and 3, in that order.
    const QSize sizes[] = {{3, 2}, {4, 4}, {300, 300}};
    for (int row = 1; row <= 3; ++row) {
        // Each Down press moves one row and runs the selection: vdest shows the row's number, naam
        // shows "tile N", and the picture takes that tile's size.
        QTest::keyClick(form->StringGrid1, Qt::Key_Down);
        QCOMPARE(form->State().SelectedTile, row);
        QCOMPARE(form->vdest->text(), QString::number(row));
        QCOMPARE(form->naam->text(), QString("tile %1").arg(row));
        QCOMPARE(QSize(Picture().Width(), Picture().Height()), sizes[row - 1]);
    }
}

void EditorLoadTest::animatedRowsArePaintedYellow() {
    Load();
    ClickCell(10);
    // SpeedButton2 runs the hooks' animation load, which must happen exactly once.
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QCOMPARE(hooks.loads, 1);
    // The viewport is grabbed once, and every cell is checked on that one image.
    const QImage grid = form->StringGrid1->viewport()->grab().toImage();
    // The hooks call tile 2 animated: all three of its cells are yellow, tile 3's are not.
    for (int column = 0; column < 3; ++column) {
        const QRect yellow = form->StringGrid1->visualRect(form->TileList().index(kOtherTile, column));
        // The sample is taken one pixel inside the cell's bottom-left corner, clear of the grid
        // lines.
        QCOMPARE(grid.pixel(yellow.left() + 1, yellow.bottom() - 1), qRgb(255, 255, 0));
        const QRect plain = form->StringGrid1->visualRect(form->TileList().index(kOtherTile + 1, column));
        QVERIFY(grid.pixel(plain.left() + 1, plain.bottom() - 1) != qRgb(255, 255, 0));
    }
}

// The full demo set: every row, the marks and the tiles a user should be able to see.
void EditorLoadTest::demoDataSet() {
    std::string error;
    // The demo files are written into the test folder; if that fails, the error text names the
    // reason.
    QVERIFY2(WriteSampleDataSet(dir->Folder(), &error), error.c_str());
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    const TileListModel& list = form->TileList();
    // Only the demo's kStaticTileCount rows are filled; the row after the last one is blank.
    QCOMPARE(list.Cell(1, kStaticTileCount - 1), QString::number(kStaticTileCount - 1));
    QCOMPARE(list.Cell(1, kStaticTileCount), QString());
    // The name of the tile kTwentyCharacterName fills the whole 20-character name field.
    QCOMPARE(list.Cell(2, sample::kTwentyCharacterName).size(), 20);
    for (std::int32_t tile : sample::kArtPatchedTiles) QVERIFY(list.IsMarked(tile));
    QVERIFY(list.IsMarked(sample::kTileDataPatchedTile));

    // gotoTile pastes the number into Edit1 instead of typing it, presses Return, and checks that
    // the selection followed.
    const auto gotoTile = [this](std::int32_t tile) {
        Paste(form->Edit1, QString::number(tile));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(form->State().SelectedTile, tile);
    };
    gotoTile(sample::kBrokenTile);
    // The broken tile gives a blank-sized picture. The scan of x from 10 to 119 and y from 10 to
    // 29 looks for any pixel that is not white, that is, the drawn text.
    QVERIFY(Picture().IsBlankSize());
    bool text = false;
    for (int y = 10; y < 30 && !text; ++y)
        for (int x = 10; x < 120 && !text; ++x) text = Picture().Pixel(x, y) != kWhite;
    QVERIFY(text);
    gotoTile(sample::kTwicePatchedTile);
    // The tile patched twice shows a real picture, with Show Verdata checked.
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(!Picture().IsBlankSize());
    gotoTile(sample::kHeaderZeroTiles[1]);
    // A tile listed in kHeaderZeroTiles shows the blank picture, yet no error is shown.
    QVERIFY(Picture().IsBlankSize());
    QVERIFY(messages.messages.empty());
}

int RunEditorLoadTests(int argc, char** argv) {
    // qExec runs every slot of the test object with the given command line and returns 0 when all
    // of them pass.
    EditorLoadTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorLoadTest.moc"
