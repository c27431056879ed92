// The tessarol window driven as a user would: real mouse and key events on the
// offscreen platform, in a scratch folder holding a small data set.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ConfigFile.h"
#include "editor/AnimationEditorHooks.h"
#include "editor/PictureBox.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/BmpFile.h"
#include "platform/FileOps.h"
#include "platform/QtBitmap.h"
#include "platform/QtBmpReader.h"
#include "platform/QtMessages.h"
#include "programs/tessarol/TessarolForm.h"
#include "tests/datafiles/DataFixtures.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/ScriptedDialogs.h"
#include "sample/SampleData.h"

namespace tess {

namespace {

using test::Bytes;

// TILEDATA.MUL gets this many records, so rows from kRecords on have none:
// loadFillsOnlyRowsWithRecords expects empty cells at row 40, and saveFailuresKeepTheEditor uses
// row 42 as a row Save must refuse.
constexpr int kRecords = 40;  // TILEDATA.MUL of the fixture: rows 0 to 39
// Colours of the solid art records. selectionPicture reads the first pixel of a red tile back as
// 0xFF and of a blue tile as 0xFF0000, so it compares against another layout than these constants.
constexpr std::uint16_t kRed = 0x7C00;
constexpr std::uint16_t kGreen = 0x03E0;
constexpr std::uint16_t kBlue = 0x001F;

// Tiles of the fixture.
constexpr int kPlainTile = 1;     // 3 x 2 red in ART.MUL, no patch
// The plain tile most edits use: it has no patch, its loaded name is "tile 2", and RecordingHooks
// calls its row number animated.
constexpr int kOtherTile = 2;     // 4 x 4 green, no patch
// Four zero bytes in ART.MUL. A selection shows the blank 300 x 300 white picture, and Show
// Verdata stays disabled.
constexpr int kEmptyTile = 3;     // header 0: no picture
// 251 pixels wide and 1 high. brokenRecordShowsNoPictureText expects the blank-sized picture with
// black text on it instead of the record.
constexpr int kBrokenTile = 4;    // 251 wide: "No picture defined"
// Its VERDATA.MUL entry carries the id kStaticBlockBase + 5. With "Default to Verdata" on, the 5 x
// 5 patch is shown; with it off, the 6 x 6 art is shown.
constexpr int kPatchedTile = 5;   // 6 x 6 blue in ART.MUL, 5 x 5 red in VERDATA.MUL
// It has no art record at all, only the 37-byte tiles entry in VERDATA.MUL. The list marks it and
// Show Verdata is enabled, yet the picture stays blank.
constexpr int kTile3Only = 7;     // marked through a fileId 3 entry only

// The config file is read one name per line, so each name gets its own line ending.
std::string Line(const std::string& s) { return s + "\n"; }

// Copies the characters byte for byte with no encoding step. This matters for load_data's CR LF
// and tab rows, which must reach the file as written.
void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

// Records the animation editor's points, so a test sees every run of the selection.
class RecordingHooks final : public AnimationEditorHooks {
public:
    // Each counter and the selections vector are read after the window has acted. init assigns a
    // fresh RecordingHooks, so every test starts at zero.
    void LoadAnimations() override { ++loads; }
    // Every run of the selection appends its row in order, including reruns on the same cell.
    // Tests clear the vector after their setup clicks and then compare it whole.
    void OnTileSelected(std::int32_t row, const QString&) override { selections.push_back(row); }
    // Only the number text "2" counts as animated. animatedRowsArePaintedYellow therefore expects
    // tile 2's cells yellow and tile 3's not.
    bool IsTileAnimated(const QString& number) const override { return number == QLatin1String("2"); }
    void OnVerdataRebuilt() override { ++rebuilds; }
    void OnFormDestroy() override { ++destroys; }

    int loads = 0;
    int rebuilds = 0;
    int destroys = 0;
    std::vector<int> selections;
};

}  // namespace

// QTest runs every private slot as a test function. It calls init before each one and cleanup
// after it, and runs a slot once per row of its same-named _data slot.
class EditorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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

    void selectionPicture_data();
    void selectionPicture();
    void showVerdataToggles();
    void brokenRecordShowsNoPictureText();
    void pictureBoxPaintsTransparently();
    void qimageConversions();
    void messageBoxes_data();
    void messageBoxes();

    void rangeChecks_data();
    void rangeChecks();
    void flagToggleAndReentrantChecks();
    void saveWritesExactlyTheRecord();
    void saveFailuresKeepTheEditor();
    void cancelAndEscape();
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

    void demoDataSet();

private:
    // Uses relative file names, so the files land in whatever folder is current; init has made
    // that the scratch folder.
    void WriteDataSet();
    void Load();
    // Column 1 holds the tile number. Column 2 holds the name, and column 0 holds the "*" of a
    // marked tile.
    void ClickCell(int row, int column = 1, Qt::MouseButton button = Qt::LeftButton);
    // Key by key, so the window checks the text after every key. Compare Paste, which gives it one
    // change.
    void Type(QLineEdit* edit, const QString& text);
    static void Paste(QLineEdit* edit, const QString& text);
    // Clicks near the box's left edge at half its height, rather than the middle of a possibly
    // wide widget.
    static void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    bool EditorButtonsEnabled() const;
    // Returns a copy of the form's current picture, so the result does not change when the window
    // later shows another tile.
    Bitmap Picture() { return form->State().Picture; }
    void OpenPopup();
    void ClickItem(const char* name);

    // Held by pointer so that cleanup can delete the folder only after the previous working
    // directory is back.
    std::unique_ptr<TempDir> dir;
    std::filesystem::path previousDir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    RecordingHooks hooks;
    // Declared after the messages, dialogs, clipboard and hooks it is handed. Members are
    // destroyed in reverse order, so the form goes before them even if cleanup did not reset it
    // first.
    std::unique_ptr<TForm1> form;
};

void EditorTest::init() {
    // A new scratch folder for each test: WriteDataSet, Load and the deletion in
    // saveFailuresKeepTheEditor all act on relative names in it.
    dir = std::make_unique<TempDir>();
    previousDir = std::filesystem::current_path();
    // From here on, every relative path, including the config file and the .MUL files, resolves
    // inside the scratch folder.
    std::filesystem::current_path(dir->Folder());
    messages.messages.clear();
    dialogs = ScriptedDialogs();
    clipboard.content.reset();
    // The form keeps a pointer to hooks. Assigning over the same object keeps that address valid,
    // while the counters and selections start again.
    hooks = RecordingHooks();
    // The window gets the recording message seam, the scripted dialogs and the fake clipboard, but
    // real file operations, so it reads and writes the scratch folder.
    form = std::make_unique<TForm1>(TessarolForm(), messages, dialogs, SystemFileOps(), clipboard);
    form->SetAnimationHooks(&hooks);
    form->show();
    // Mouse and key events need an exposed window on the offscreen platform. A window that is
    // never exposed fails the test here, before any click is sent.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void EditorTest::cleanup() {
    // The window goes first, while the scratch folder is still current. The folder is deleted only
    // after the old working directory is restored, so it is no longer the current directory when
    // it is removed.
    form.reset();
    std::filesystem::current_path(previousDir);
    dir.reset();
}

// Writes the five art records, a TILEDATA.MUL of kRecords records and a VERDATA.MUL with two
// entries. kTile3Only gets no art record, only the VERDATA.MUL entry.
void EditorTest::WriteDataSet() {
    test::ArtFiles art;
    art.Add(kPlainTile, test::SolidArtRecord(3, 2, kRed));
    art.Add(kOtherTile, test::SolidArtRecord(4, 4, kGreen));
    // A record whose four bytes are zero stands for "no picture" in the window.
    art.Add(kEmptyTile, Bytes(4, 0));
    art.Add(kBrokenTile, test::SolidArtRecord(251, 1, kRed));
    art.Add(kPatchedTile, test::SolidArtRecord(6, 6, kBlue));
    WriteFileBytes("ART.MUL", art.art);
    WriteFileBytes("ARTIDX.MUL", art.Index());
    WriteFileBytes("TILEDATA.MUL", test::TileDataFile(kRecords));
    // Two entries: patched art for kPatchedTile, and a tiles-file entry for kTile3Only. Either one
    // is enough to mark a row in the grid.
    WriteFileBytes("VERDATA.MUL", test::VerdataFile({
                                      {kFileIdArt, kStaticBlockBase + kPatchedTile, test::SolidArtRecord(5, 5, kRed)},
                                      {kFileIdTiles, kStaticBlockBase + kTile3Only, Bytes(37, 1)},
                                  }));
    // The order matters: load_data shows the lines are positional, since an empty first line gives
    // "ART.MUL not found".
    WriteText(kConfigFileName, Line("ART.MUL") + Line("ARTIDX.MUL") + Line("TILEDATA.MUL") + Line("VERDATA.MUL"));
}

void EditorTest::Load() {
    WriteDataSet();
    // SpeedButton1 runs the load handler, the same one File > Open runs.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    // The load must have opened the static files; otherwise every later step of the test would run
    // against an empty grid.
    QVERIFY(form->State().Files.StaticFilesOpen());
}

void EditorTest::ClickCell(int row, int column, Qt::MouseButton button) {
    // Rows beyond the viewport, such as kRecords + 2 or 33, are scrolled into view first;
    // otherwise their visual rectangle would not lie on the viewport and the click would miss.
    const QModelIndex index = form->TileList().index(row, column);
    form->StringGrid1->scrollTo(index);
    // Item views take mouse events on their viewport, not on the view itself, so the click goes to
    // the viewport at the cell's centre.
    QTest::mouseClick(form->StringGrid1->viewport(), button, {}, form->StringGrid1->visualRect(index).center());
}

void EditorTest::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Selecting all first makes the first key replace the whole loaded text. Typing "300" into the
    // weight edit thus gives "3", "30", "300" and never "9300".
    edit->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            // For ASCII the character itself gives the key, and QTest derives key code and text
            // from it.
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // A key of a keyboard layout beyond ASCII: no key code of its own, only its text.
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The whole text in one change, as a paste over the selection gives it.
void EditorTest::Paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // Inserting over the selection replaces the text in a single change, so a check sees only the
    // full value. "-1" pasted into the weight edit stays, while typing it would already judge the
    // lone "-".
    edit->insert(text);
}

// A right click on the picture, delivered through the window as the platform delivers it.
void EditorTest::OpenPopup() {
    // Spying from before the click proves the menu was opened exactly once, and so its item states
    // were set exactly once.
    QSignalSpy aboutToShow(form->PopupMenu1, &QMenu::aboutToShow);
    // Image1's point (40, 40) in window coordinates. popupMenuItems expects the menu to open at
    // this same point mapped to the screen.
    const QPoint at = form->Image1->mapTo(form.get(), QPoint(40, 40));
    // Clicking the QWindow rather than the widget lets the event pass through the window as a
    // platform right click, which is how the context menu request reaches Image1.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
    // The menu may appear after the click returns, so this waits up to QTRY's timeout for it.
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    QCOMPARE(aboutToShow.count(), 1);
}

// A click on an item of the open popup menu.
void EditorTest::ClickItem(const char* name) {
    QMenu* menu = form->PopupMenu1;
    // Items are found by object name; a missing or disabled item fails here instead of being
    // clicked at a meaningless position.
    auto* item = menu->findChild<QAction*>(name);
    QVERIFY(item && menu->isVisible() && item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // A triggered item closes the menu. If it stayed open, the next OpenPopup would find it
    // already visible.
    QVERIFY(!menu->isVisible());
}

bool EditorTest::EditorButtonsEnabled() const {
    // BitBtn1 is Save and BitBtn2 is Cancel; with BitBtn3, Save's state stands for all three.
    const bool save = form->BitBtn1->isEnabled();
    // The three buttons always change together.
    if (form->BitBtn2->isEnabled() != save || form->BitBtn3->isEnabled() != save) return !save;
    return save;
}

// ---- the load ----

void EditorTest::load_data() {
    // config is the text of fileloc.cfg, errors the message texts in order, and marked whether the
    // VERDATA.MUL marks appear.
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("marked");

    // A null config means load writes no file at all, as opposed to an empty one.
    QTest::newRow("no fileloc.cfg") << QString() << QStringList{"config file not found"} << false;
    // With only three lines, VERDATA.MUL is never named. The other files still load, but no row is
    // marked.
    QTest::newRow("three lines") << "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\n" << QStringList{"VERDATA.MUL not found"}
                                 << false;
    // Leading and trailing spaces, tabs and CR are trimmed from every name, so this loads
    // everything.
    QTest::newRow("CR LF and spaces") << "  ART.MUL \r\n\tARTIDX.MUL\r\nTILEDATA.MUL   \r\n VERDATA.MUL\r\n"
                                      << QStringList{} << true;
    // An empty first line names no art file. Each line fills a fixed slot, so the following lines
    // are not shifted up.
    QTest::newRow("blank first line") << "\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n" << QStringList{"ART.MUL not found"}
                                      << false;
    // 199 characters name ART.MUL; the other 51 of the 250-character line are read as line 2.
    const QString artPath = QString("./").repeated(95) + "./ART.MUL";
    // The parts add up: 95 pairs of "./" plus "./ART.MUL" give 190 + 9 = 199 characters, and 20
    // pairs plus "/ARTIDX.MUL" give 40 + 11 = 51, for 250 on the one line.
    const QString idxPath = QString("./").repeated(20) + "/ARTIDX.MUL";
    Q_ASSERT(artPath.size() == 199 && idxPath.size() == 51);
    // When both halves are split as the comment above says, every file opens and the marks appear.
    QTest::newRow("250-character first line") << artPath + idxPath + "\nTILEDATA.MUL\nVERDATA.MUL\n" << QStringList{}
                                              << true;
}

void EditorTest::load() {
    QFETCH(QString, config);
    QFETCH(QStringList, errors);
    QFETCH(bool, marked);
    WriteDataSet();
    // WriteDataSet has written the standard config; it is removed so that only the row's text, or
    // none, is present.
    std::filesystem::remove(kConfigFileName);
    if (!config.isNull()) WriteText(kConfigFileName, config.toStdString());

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);

    QStringList shown;
    for (const auto& m : messages.messages) {
        // Every load failure is an "ERROR" box; anything else, such as a platform message, fails
        // here.
        QCOMPARE(m.caption, std::string("ERROR"));
        shown << QString::fromStdString(m.text);
    }
    QCOMPARE(shown, errors);
    const TileListModel& list = form->TileList();
    // Both marks come from VERDATA.MUL, one from an art entry and one from a tiles entry, so they
    // appear or stay off together.
    QCOMPARE(list.IsMarked(kPatchedTile), marked);
    QCOMPARE(list.IsMarked(kTile3Only), marked);
    QVERIFY(!list.IsMarked(kPlainTile));
    const bool filled = form->State().Files.TileData.IsOpen();
    // Names reach the grid only when TILEDATA.MUL opened. Row 12 is any row inside the fixture's
    // 40 records.
    QCOMPARE(list.Cell(2, 12), filled ? QString("tile 12") : QString());
}

void EditorTest::loadFillsOnlyRowsWithRecords() {
    Load();
    const TileListModel& list = form->TileList();
    QCOMPARE(list.Cell(1, 0), QString("0"));
    QCOMPARE(list.Cell(1, kRecords - 1), QString::number(kRecords - 1));
    QCOMPARE(list.Cell(2, kRecords - 1), QString("tile %1").arg(kRecords - 1));
    // Row 40 has no record, so both its number and name cells stay empty.
    QCOMPARE(list.Cell(1, kRecords), QString());
    QCOMPARE(list.Cell(2, kRecords), QString());
    QCOMPARE(list.Cell(0, kPatchedTile), QString("*"));
    // The grid always has 16385 rows, 0 to 16384, however many records the file holds. gotoNumber
    // relies on this for its "16384" and "16385" rows.
    QCOMPARE(list.rowCount(), 16385);
    // A menu load runs the same handler; the marks of the first load stay.
    form->FileOpenItem->trigger();
    QVERIFY(messages.messages.empty());
    QVERIFY(list.IsMarked(kPatchedTile));
}

// No Load here: a click before the files are open changes nothing. The selected tile stays 0, the
// destination stays empty and the picture stays blank.
void EditorTest::selectionWaitsForTheLoad() {
    ClickCell(kPlainTile);
    QCOMPARE(form->State().SelectedTile, 0);
    QVERIFY(form->vdest->text().isEmpty());
    QVERIFY(form->State().Picture.IsBlankSize());
    QVERIFY(messages.messages.empty());
}

void EditorTest::exitRunsFormDestroy() {
    Load();
    // The form deletes itself on close once WA_DeleteOnClose is set, so the unique_ptr gives it
    // up. That leaves form empty, and cleanup's reset does nothing.
    TForm1* window = form.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TForm1> watched(window);
    window->FileExitItem->trigger();
    // Deletion on close is deferred to the event loop, so this waits until the QPointer reads
    // null.
    QTRY_VERIFY(watched.isNull());
    QCOMPARE(hooks.destroys, 1);
    QVERIFY(messages.messages.empty());
}

// An animation editor installed as the program installs it belongs to the window:
// it sees FormDestroy and goes with the window, while the controls still stand.
void EditorTest::installedAnimationEditorGoesWithTheWindow() {
    class Owned final : public AnimationEditorHooks {
    public:
        // grid_ is a QPointer to the grid, which turns null once that widget is destroyed. The
        // destructor uses it to tell whether the controls were still alive.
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
    auto window = std::make_unique<TForm1>(TessarolForm(), messages, dialogs, SystemFileOps(), clipboard);
    // The window takes ownership of the hooks object here, so the test never deletes it.
    window->InstallAnimationEditor(std::make_unique<Owned>(events, *window));
    // SpeedButton2 loads the animations, which adds the "load" event.
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    window.reset();
    // FormDestroy must come before the hooks object is deleted, and the deletion before the grid
    // is destroyed.
    QCOMPARE(events, (std::vector<std::string>{"load", "FormDestroy", "deleted, controls alive"}));
}

void EditorTest::focusAndTabOrder() {
    QCOMPARE(QApplication::focusWidget(), form->StringGrid1);
    // The tab order follows the form's numbers: CheckBox10 comes after CheckBox9, not at its place on screen.
    QStringList expected{"StringGrid1", "Edit1", "CheckBox1", "naam", "gewicht", "hoogte", "laag", "gump", "klasse", "kleur"};
    // CheckBox2 to CheckBox33 are 32 boxes, added in the order of their numbers.
    for (int box = 2; box <= 33; ++box) expected << QString("CheckBox%1").arg(box);
    expected << QStringList{"BitBtn1", "BitBtn2", "BitBtn3", "vdest", "CheckDefault"};
    QStringList order;
    QWidget* widget = form->StringGrid1;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form->StringGrid1 && order.size() <= expected.size());
    QCOMPARE(order, expected);

    // The speed buttons take no focus: an edit keeps it through their clicks.
    form->naam->setFocus();
    // SpeedButton2 and SpeedButton1 are clicked with the name edit focused. Focus must still be
    // there afterwards.
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->naam);
}

// ---- goto and the grid's clicks ----

void EditorTest::gotoNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("row");
    QTest::addColumn<std::vector<int>>("selections");
    QTest::addColumn<bool>("outOfRange");

    // Text that is not a number goes to row 0. From row 3 that is a move, so the selection runs
    // for row 0; "-5" gives the same result.
    QTest::newRow("abc") << "abc" << 0 << 0 << std::vector<int>{0} << false;
    QTest::newRow("-5") << "-5" << 0 << 0 << std::vector<int>{0} << false;
    // "$" marks hexadecimal: "$1F" is 1 × 16 + 15 = 31.
    QTest::newRow("hexadecimal") << "$1F" << 0 << 31 << std::vector<int>{31} << false;
    QTest::newRow("last row") << "16384" << 0 << 16384 << std::vector<int>{16384} << false;
    // From column 2 the column move is a click of its own, for the old row.
    QTest::newRow("from column 2") << "9" << 2 << 9 << std::vector<int>{3, 9} << false;
    // Already at row 3 column 0, a goto to 3 moves nothing, so nothing runs.
    QTest::newRow("same cell") << "3" << 0 << 3 << std::vector<int>{} << false;
    // 16385 is one past the last row. The column move to row 3 still happens, then one platform
    // error, and the row stays 3.
    QTest::newRow("16385") << "16385" << 2 << 3 << std::vector<int>{3} << true;
}

void EditorTest::gotoNumber() {
    QFETCH(QString, text);
    QFETCH(int, startColumn);
    QFETCH(int, row);
    QFETCH(std::vector<int>, selections);
    QFETCH(bool, outOfRange);
    Load();
    ClickCell(3, startColumn);
    // The setup click's own selection is cleared, so only the goto's runs are compared.
    hooks.selections.clear();

    Type(form->Edit1, text);
    QTest::keyClick(form->Edit1, Qt::Key_Return);

    // Every goto ends in column 0, whatever column the grid started in.
    QCOMPARE(form->StringGrid1->CurrentColumn(), 0);
    QCOMPARE(form->StringGrid1->CurrentRow(), row);
    QCOMPARE(hooks.selections, selections);
    if (outOfRange) {
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].kind, RecordedMessage::Kind::Platform);
        QCOMPARE(messages.messages[0].text, std::string("Grid index out of range"));
    } else {
        QVERIFY(messages.messages.empty());
        // SelectedTile is compared only when no error came; the out-of-range row checks the
        // message instead.
        QCOMPARE(form->State().SelectedTile, row);
    }
}

void EditorTest::gridClicksRunTheSelection() {
    Load();
    ClickCell(kPlainTile);
    QCOMPARE(hooks.selections, std::vector<int>{kPlainTile});
    // A click on the cell that is already current runs it again; Qt reports no move for it.
    ClickCell(kPlainTile);
    QCOMPARE(hooks.selections, (std::vector<int>{kPlainTile, kPlainTile}));
    // Another column of the same row is a move of its own.
    ClickCell(kPlainTile, 2);
    // Three runs so far: tile 1, tile 1 again, and tile 1 in column 2.
    QCOMPARE(hooks.selections.size(), std::size_t{3});
    const QRect cell = form->StringGrid1->visualRect(form->TileList().index(kOtherTile, 2));
    QTest::mouseDClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(hooks.selections.back(), kOtherTile);
    // LastPressPoint holds where the mouse was pressed; here it is the double click's point in the
    // viewport.
    QCOMPARE(form->LastPressPoint, cell.center());
    QCOMPARE(form->State().SelectedTile, kOtherTile);
    // Another key than Enter in the goto field moves nothing.
    const std::size_t before = hooks.selections.size();
    Type(form->Edit1, "12");
    // Tab leaves the goto field without a goto, so the selection count stays the same.
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    QCOMPARE(hooks.selections.size(), before);
}

// Input that is no left click on a cell: the current cell stays where it is and stays
// the one selected cell; only a double click still runs the selection.
void EditorTest::gridInputBesideTheClick_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<std::vector<int>>("selections");

    QTest::newRow("right click on another row") << "right click" << std::vector<int>{};
    QTest::newRow("middle click on another row") << "middle click" << std::vector<int>{};
    QTest::newRow("right double click on another row") << "right double click" << std::vector<int>{};
    QTest::newRow("click right of the last column") << "click beside" << std::vector<int>{};
    QTest::newRow("drag from right of the last column") << "drag from beside" << std::vector<int>{};
    // A double click beside the columns runs the selection once, for the current tile 5, even
    // though the current cell does not move.
    QTest::newRow("double click right of the last column") << "double click beside" << std::vector<int>{kPatchedTile};
    QTest::newRow("typing a digit") << "3" << std::vector<int>{};
    // Like a plain click on the current cell, Ctrl+click reruns the selection, and the cell stays
    // the only one selected.
    QTest::newRow("Ctrl+click on the current cell") << "control click" << std::vector<int>{kPatchedTile};
    QTest::newRow("Ctrl+Space") << "control space" << std::vector<int>{};
}

void EditorTest::gridInputBesideTheClick() {
    QFETCH(QString, input);
    QFETCH(std::vector<int>, selections);
    Load();
    ClickCell(kPatchedTile);
    hooks.selections.clear();
    TileGrid* grid = form->StringGrid1;
    QWidget* viewport = grid->viewport();
    // The centre of row 8, column 1: another row than the current tile 5.
    const QPoint other = grid->visualRect(form->TileList().index(kPatchedTile + 3, 1)).center();
    const QPoint current = grid->visualRect(grid->currentIndex()).center();
    // Three pixels right of column 2, the last column, at row 8's height: empty viewport space
    // beside the cells.
    const QPoint beside(grid->columnViewportPosition(2) + grid->columnWidth(2) + 3, other.y());
    // The point must lie inside the viewport; otherwise the click would miss the viewport and
    // prove nothing.
    QVERIFY(beside.x() < viewport->width());
    // pressed is the expected LastPressPoint. Mouse inputs set it to their own press point.
    QPoint pressed = other;

    if (input == "right click") {
        QTest::mouseClick(viewport, Qt::RightButton, {}, other);
    } else if (input == "middle click") {
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, other);
    } else if (input == "right double click") {
        QTest::mouseClick(viewport, Qt::RightButton, {}, other);
        // QTest's double click follows a first click, as a user's would, so both right clicks
        // reach the viewport.
        QTest::mouseDClick(viewport, Qt::RightButton, {}, other);
    } else if (input == "click beside" || input == "double click beside" || input == "drag from beside") {
        pressed = beside;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, beside);
        if (input == "double click beside") QTest::mouseDClick(viewport, Qt::LeftButton, {}, beside);
        if (input == "drag from beside") {
            // A drag from the empty space onto row 8 must not select row 8.
            QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
            QTest::mouseMove(viewport, other);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, other);
        }
    } else if (input == "control click") {
        pressed = current;
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, current);
    } else if (input == "control space") {
        // Key input does not touch LastPressPoint, so it must keep the setup click's value.
        pressed = form->LastPressPoint;
        QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
    } else {
        pressed = form->LastPressPoint;
        QTest::keyClicks(grid, input);
    }

    QCOMPARE(hooks.selections, selections);
    QCOMPARE(grid->CurrentRow(), kPatchedTile);
    QCOMPARE(grid->CurrentColumn(), 1);
    // Exactly one index is selected, the current one, whatever the input did.
    QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
    QCOMPARE(form->LastPressPoint, pressed);
    QVERIFY(grid->hasFocus());
}

void EditorTest::arrowKeysShowEachTile() {
    Load();
    // Row 0 first, so each Down key moves exactly one row, to tiles 1, 2 and 3.
    ClickCell(0);
    form->StringGrid1->setFocus();
    // Tile 1 is 3 x 2 and tile 2 is 4 x 4. Tile 3 has a zero header and shows the 300 x 300 blank.
    const QSize sizes[] = {{3, 2}, {4, 4}, {300, 300}};
    for (int row = 1; row <= 3; ++row) {
        QTest::keyClick(form->StringGrid1, Qt::Key_Down);
        QCOMPARE(form->State().SelectedTile, row);
        // The destination field follows the selection with the row's number.
        QCOMPARE(form->vdest->text(), QString::number(row));
        QCOMPARE(form->naam->text(), QString("tile %1").arg(row));
        QCOMPARE(QSize(Picture().Width(), Picture().Height()), sizes[row - 1]);
    }
}

void EditorTest::animatedRowsArePaintedYellow() {
    Load();
    // Row 10 is made current, away from rows 2 and 3 whose cells are sampled below.
    ClickCell(10);
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    // SpeedButton2 calls LoadAnimations once; after it the grid asks IsTileAnimated for its rows.
    QCOMPARE(hooks.loads, 1);
    const QImage grid = form->StringGrid1->viewport()->grab().toImage();
    // The hooks call tile 2 animated: all three of its cells are yellow, tile 3's are not.
    for (int column = 0; column < 3; ++column) {
        const QRect yellow = form->StringGrid1->visualRect(form->TileList().index(kOtherTile, column));
        // Sampled one pixel inside the bottom-left corner of each cell.
        QCOMPARE(grid.pixel(yellow.left() + 1, yellow.bottom() - 1), qRgb(255, 255, 0));
        const QRect plain = form->StringGrid1->visualRect(form->TileList().index(kOtherTile + 1, column));
        QVERIFY(grid.pixel(plain.left() + 1, plain.bottom() - 1) != qRgb(255, 255, 0));
    }
}

// ---- the picture shown ----

void EditorTest::selectionPicture_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("checkDefault");
    QTest::addColumn<bool>("showVerdataBefore");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("showVerdataEnabled");
    QTest::addColumn<bool>("showVerdataChecked");

    // Each value is the picture's first pixel as Pixel returns it, with red in the low byte; white
    // has all three bytes set.
    const quint32 red = 0xFF, blue = 0xFF0000, white = 0xFFFFFF;
    QTest::newRow("unmarked") << kPlainTile << true << true << QSize(3, 2) << red << false << false;
    // Marked with "Default to Verdata" on: the 5 x 5 red patch shows, and Show Verdata is enabled
    // and checked.
    QTest::newRow("marked, default on") << kPatchedTile << true << false << QSize(5, 5) << red << true << true;
    // Default off and Show Verdata unchecked beforehand: the 6 x 6 blue art from ART.MUL.
    QTest::newRow("marked, default off, unchecked") << kPatchedTile << false << false << QSize(6, 6) << blue << true
                                                    << false;
    // Default off but Show Verdata checked beforehand: the box stays checked and enabled, while
    // the picture is still the 6 x 6 art.
    QTest::newRow("marked, default off, checked stays") << kPatchedTile << false << true << QSize(6, 6) << blue
                                                        << true << true;
    // An unmarked tile with a zero header: the 300 x 300 white blank, and Show Verdata disabled.
    QTest::newRow("no picture") << kEmptyTile << true << false << QSize(300, 300) << white << false << false;
    // Marked only through the tiles entry: Show Verdata is enabled and checked, but there is no
    // art, so the blank is shown.
    QTest::newRow("fileId 3 only") << kTile3Only << true << false << QSize(300, 300) << white << true << true;
}

void EditorTest::selectionPicture() {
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
    // Set programmatically rather than clicked, so no extra selection runs before the row's click.
    form->CheckDefault->setChecked(checkDefault);
    form->CheckBox1->setChecked(showVerdataBefore);
    ClickCell(row);

    QCOMPARE(QSize(Picture().Width(), Picture().Height()), size);
    // Pixel (0, 0) tells the sources apart: red for the patch and tile 1, blue for tile 5's art,
    // white for the blank.
    QCOMPARE(quint32(Picture().Pixel(0, 0)), colour);
    QCOMPARE(form->CheckBox1->isEnabled(), showVerdataEnabled);
    QCOMPARE(form->CheckBox1->isChecked(), showVerdataChecked);
    QCOMPARE(form->vdest->text(), QString::number(row));
    QVERIFY(messages.messages.empty());
}

void EditorTest::showVerdataToggles() {
    Load();
    ClickCell(kPatchedTile);
    QCOMPARE(Picture().Width(), 5);
    // Unchecking switches tile 5 from the 5 x 5 patch to the 6 x 6 art. The shown image follows in
    // Image1.
    ClickBox(form->CheckBox1);
    QVERIFY(!form->CheckBox1->isChecked());
    QCOMPARE(Picture().Width(), 6);
    QCOMPARE(form->Image1->Shown().size(), QSize(6, 6));
    ClickBox(form->CheckBox1);
    QCOMPARE(Picture().Width(), 5);
    // An unmarked tile afterwards disables and unchecks it.
    ClickCell(kOtherTile);
    // An unmarked tile must not leave Show Verdata checked from the previous tile.
    QVERIFY(!form->CheckBox1->isEnabled());
    QVERIFY(!form->CheckBox1->isChecked());
    QCOMPARE(Picture().Width(), 4);
}

void EditorTest::brokenRecordShowsNoPictureText() {
    Load();
    ClickCell(kBrokenTile);
    const Bitmap picture = Picture();
    // The broken record does not set its 251 width. The picture keeps the blank size, in the
    // 15-bit format.
    QVERIFY(picture.IsBlankSize());
    QCOMPARE(picture.Format(), PixelFormat::Bits15);
    // Black text from (10, 10) on; nothing above or left of it.
    bool textFound = false;
    // Only the top-left 150 x 40 is scanned, where the text starts.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 150; ++x) {
            if (picture.Pixel(x, y) == kWhite) continue;
            QVERIFY2(x >= 10 && y >= 10, qPrintable(QString("pixel at %1, %2").arg(x).arg(y)));
            textFound = true;
        }
    QVERIFY(textFound);
    // The next selection clears the flag.
    ClickCell(kPlainTile);
    // The flag is per selection: tile 1 shows its own 3 x 2 picture again.
    QCOMPARE(Picture().Width(), 3);
}

void EditorTest::pictureBoxPaintsTransparently() {
    PictureBox box;
    // A box of 257 x 257 is much larger than the 3 x 2 picture, so grabbed pixels away from the
    // picture show the background.
    box.resize(257, 257);
    Bitmap picture(3, 2, PixelFormat::Bits15);
    picture.SetPixel(0, 0, Rgb(255, 0, 0));
    picture.SetPixel(0, 1, Rgb(0, 0, 255));  // bottom-left: the transparent colour
    // Only colour decides transparency, so this second blue pixel, away from the corner, is
    // transparent too.
    picture.SetPixel(2, 0, Rgb(0, 0, 255));
    box.SetPicture(picture);
    const QImage& shown = box.Shown();
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(shown.pixel(0, 1)), 0);
    QCOMPARE(qAlpha(shown.pixel(2, 0)), 0);
    // Pixel (1, 0) was never set and reads white.
    QCOMPARE(shown.pixel(1, 0), qRgb(255, 255, 255));
    // What the widget paints: the background shows through the transparent pixels.
    box.setAutoFillBackground(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    box.setPalette(palette);
    const QImage painted = box.grab().toImage();
    QCOMPARE(painted.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(painted.pixel(2, 0), qRgb(0, 128, 0));
    // (100, 100) lies outside the 3 x 2 picture and shows the background, so the picture is
    // painted at its own size and not stretched.
    QCOMPARE(painted.pixel(100, 100), qRgb(0, 128, 0));
}

void EditorTest::qimageConversions() {
    // Both formats must make the round trip to QImage and back without changing any pixel.
    for (PixelFormat format : {PixelFormat::Bits15, PixelFormat::Bits24}) {
        Bitmap bitmap(3, 2, format);
        bitmap.SetPixel(0, 0, Rgb(255, 0, 0));
        bitmap.SetPixel(1, 0, Rgb(0, 255, 0));
        bitmap.SetPixel(2, 1, Rgb(8, 16, 248));
        const QImage image = ToQImage(bitmap);
        // 15-bit maps to RGB555 and 24-bit to RGB888.
        QCOMPARE(image.format(), format == PixelFormat::Bits15 ? QImage::Format_RGB555 : QImage::Format_RGB888);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        // Pixel (1, 1) was never set and reads white, as in pictureBoxPaintsTransparently.
        QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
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
void EditorTest::messageBoxes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");

    QTest::newRow("error") << "box" << "ERROR";
    QTest::newRow("success") << "box" << "SUCCES";
    // Plain messages and platform errors take the application's display name as their caption
    // instead of a caption of their own.
    QTest::newRow("plain message") << "plain" << QApplication::applicationDisplayName();
    QTest::newRow("platform error") << "platform" << QApplication::applicationDisplayName();
}

void EditorTest::messageBoxes() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    // The markup and entities must appear literally, which the plain-text format compared below
    // guarantees.
    const std::string text = "Cannot open file /tmp/<b>tile</b>&lt;1&gt;.bmp";
    QtMessages seam;
    // Shown is filled from inside the timer while the box is still open, and checked after the
    // seam call returns.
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
    // The seam blocks in the box's own event loop. This timer still fires in that loop, finds the
    // visible message box among the top-level widgets, records it, and presses OK so the call
    // returns.
    connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible()) box = candidate;
        if (!box) return;
        // Polling stops at the first box found, so a second box, if any, would not be recorded.
        poll.stop();
        shown = {box->windowTitle(), box->text(), box->textFormat(), box->icon(), box->buttons(), QMessageBox::NoButton,
                 box->isModal(), box->parentWidget()};
        // Record which standard button the single button is, before OK is clicked.
        if (!shown.buttons.isEmpty()) shown.button = box->standardButton(shown.buttons.first());
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();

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

// ---- the tile property editor ----

void EditorTest::rangeChecks_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("changed");
    // The window checks a number after every key here, so "$FF" and "-1" are pasted whole.
    QTest::addColumn<bool>("pasted");  // typed key by key, a lone "$" or "-" is already not a number

    // Tile 9 of the fixture: weight 9, height 0, layer 0, gump 27, class 0, hue 0, name "tile 9".
    QTest::newRow("weight 300") << "gewicht" << "300" << "9" << false << false;
    // 255 is the top of the range and kept; it differs from 9, so the buttons enable.
    QTest::newRow("weight 255") << "gewicht" << "255" << "255" << true << false;
    QTest::newRow("weight letters") << "gewicht" << "x" << "9" << false << false;
    QTest::newRow("weight hexadecimal") << "gewicht" << "$FF" << "$FF" << true << true;
    // Pasted whole, "-1" is kept, and the edit counts as changed.
    QTest::newRow("weight negative stays") << "gewicht" << "-1" << "-1" << true << true;
    // A trailing space makes the text no number, so it goes back to the loaded 9.
    QTest::newRow("weight trailing space") << "gewicht" << "12 " << "9" << false << false;
    // 256 is one past the 0 to 255 range: back to 0.
    QTest::newRow("height 256") << "hoogte" << "256" << "0" << false << false;
    // The gump's range ends at 65535; 65536 goes back to the loaded 27.
    QTest::newRow("gump 65536") << "gump" << "65536" << "27" << false << false;
    QTest::newRow("gump 65535") << "gump" << "65535" << "65535" << true << false;
    QTest::newRow("layer 7") << "laag" << "7" << "7" << true << false;
    // Class shows what was typed, but a change to it never enables Save, Cancel or the third
    // button.
    QTest::newRow("class takes no part") << "klasse" << "7" << "7" << false << false;
    QTest::newRow("hue 300") << "kleur" << "300" << "0" << false << false;
    // The 21st character is refused and 20 are kept.
    QTest::newRow("21st character") << "naam" << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrst" << true << false;
    // Typing the loaded name again leaves no change, so change is measured against the loaded
    // values, not by keys typed.
    QTest::newRow("name back to loaded") << "naam" << "tile 9" << "tile 9" << false << false;
    // Names are Windows-1252 text: 20 characters whatever their UTF-8 length; a character
    // the code page cannot hold is refused like any invalid entry.
    const QString e21 = QString(QChar(0xE9)).repeated(21);
    // Each é is one code page byte, so 20 of them fit, although UTF-8 needs 40 bytes for them.
    QTest::newRow("21st \u00e9") << "naam" << e21 << e21.left(20) << true << false;
    QTest::newRow("\u00e9 and \u20ac") << "naam" << QString::fromUtf8("caf\u00e9 \u20ac") << QString::fromUtf8("caf\u00e9 \u20ac")
                                    << true << false;
    // The CJK character is refused at its key, and the name goes back to the loaded one, not to
    // "oak ".
    QTest::newRow("outside the code page") << "naam" << QString::fromUtf8("oak \u4e00") << "tile 9" << false << false;
    // Pasted whole, the text is refused all the same and set back.
    QTest::newRow("pasted outside the code page") << "naam" << QString::fromUtf8("\u0101") << "tile 9" << false << true;
}

void EditorTest::rangeChecks() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, changed);
    QFETCH(bool, pasted);
    Load();
    ClickCell(9);
    // The data rows name their edit by object name.
    auto* field = form->findChild<QLineEdit*>(edit);
    QVERIFY(field);

    if (pasted)
        Paste(field, typed);
    else
        Type(field, typed);

    // No Return here: the checks have already run while the keys came in.
    QCOMPARE(field->text(), shown);
    QCOMPARE(EditorButtonsEnabled(), changed);
}

void EditorTest::flagToggleAndReentrantChecks() {
    Load();
    ClickCell(kOtherTile);
    QVERIFY(!EditorButtonsEnabled());
    // Its object name does not follow its index: CheckBox10 is FlagBoxes[31].
    QCheckBox* stairs31 = form->findChild<QCheckBox*>("CheckBox10");
    QCOMPARE(stairs31, form->FlagBoxes[31]);
    ClickBox(stairs31);
    QVERIFY(EditorButtonsEnabled());
    ClickBox(stairs31);
    // Toggled back, the flags equal the loaded ones and the buttons disable again.
    QVERIFY(!EditorButtonsEnabled());

    // A set-back inside the check runs it again, nested; the outer run decides.
    Type(form->naam, "renamed");
    // "9" and "99" fit, and "999" is refused at the third key and set back to the loaded 2. That
    // set-back runs the check nested, and the name change still keeps the buttons enabled.
    Type(form->gewicht, "999");
    QCOMPARE(form->gewicht->text(), QString("2"));
    QVERIFY(EditorButtonsEnabled());
    // With the name back, every field equals the loaded record, so the buttons disable.
    Type(form->naam, "tile 2");
    QVERIFY(!EditorButtonsEnabled());
}

void EditorTest::saveWritesExactlyTheRecord() {
    Load();
    const int tile = 33;
    ClickCell(tile);
    // The snapshot is taken before any edit, so everything outside the tile's record can be
    // compared afterwards.
    const Bytes before = ReadFileBytes("TILEDATA.MUL");
    Type(form->naam, "oak door");
    Type(form->gewicht, "200");
    // Pasted, "-1" is kept, and the layer is saved as 255.
    Paste(form->laag, "-1");
    // "$1234" is hexadecimal and becomes gump 0x1234.
    Paste(form->gump, "$1234");
    Type(form->hoogte, "17");
    Type(form->klasse, "99");  // shown, never saved
    // CheckBox33 toggles bit 30 of the flags.
    ClickBox(form->findChild<QCheckBox*>("CheckBox33"));  // bit 30
    QVERIFY(EditorButtonsEnabled());

    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);

    QVERIFY(messages.messages.empty());
    TileRecord expected = test::NumberedTile(tile);
    expected.SetName("oak door");
    expected.weight = 200;
    expected.layer = 255;
    expected.gump = 0x1234;
    expected.height = 17;
    expected.flags ^= 1u << 30;
    Bytes after = ReadFileBytes("TILEDATA.MUL");
    // A save rewrites the file in place: its size stays the same.
    QCOMPARE(after.size(), before.size());
    const auto at = static_cast<std::size_t>(TileRecordOffset(tile));
    const auto written = expected.ToBytes();
    QVERIFY(std::equal(written.begin(), written.end(), after.begin() + static_cast<std::ptrdiff_t>(at)));
    // The old record bytes are copied back over the new ones; after that, the whole file must
    // equal the snapshot, so nothing outside the record changed.
    std::copy(before.begin() + static_cast<std::ptrdiff_t>(at),
              before.begin() + static_cast<std::ptrdiff_t>(at + kTileRecordSize),
              after.begin() + static_cast<std::ptrdiff_t>(at));
    QVERIFY(after == before);  // nothing else changed
    // The grid's name cell takes the saved name without a reload.
    QCOMPARE(form->TileList().Cell(2, tile), QString("oak door"));
    // After saving, the saved values become the loaded ones, so the buttons disable.
    QVERIFY(!EditorButtonsEnabled());
}

void EditorTest::saveFailuresKeepTheEditor() {
    Load();
    // A row beyond the file's records: the last record read stays shown, Save refuses.
    ClickCell(kRecords + 2);
    Type(form->naam, "ghost");
    const Bytes before = ReadFileBytes("TILEDATA.MUL");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].caption, std::string("ERROR"));
    QVERIFY(ReadFileBytes("TILEDATA.MUL") == before);
    // A refused save leaves the edits pending and the buttons enabled.
    QVERIFY(EditorButtonsEnabled());
    // The grid shows no name for the unsaved row.
    QCOMPARE(form->TileList().Cell(2, kRecords + 2), QString());

    // TILEDATA.MUL gone: it cannot be opened for update.
    messages.messages.clear();
    ClickCell(kOtherTile);
    Type(form->naam, "gone");
    // The file is removed after the edit, so only Save meets the missing file.
    std::filesystem::remove("TILEDATA.MUL");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].text, std::string("cannot create file"));
    QVERIFY(EditorButtonsEnabled());
    // On failure the grid keeps the loaded name "tile 2".
    QCOMPARE(form->TileList().Cell(2, kOtherTile), QString("tile 2"));
}

void EditorTest::cancelAndEscape() {
    Load();
    ClickCell(kOtherTile);
    // The spy counts Cancel's clicks, whether made by Esc or by the mouse.
    QSignalSpy cancels(form->BitBtn2, &QPushButton::clicked);
    // Disabled: Esc presses nothing.
    QTest::keyClick(form->naam, Qt::Key_Escape);
    QCOMPARE(cancels.count(), 0);

    Type(form->naam, "changed");
    Type(form->hoogte, "44");
    ClickBox(form->FlagBoxes[0]);
    // Esc in any edit presses Cancel once it is enabled. Name, height and the flag all return to
    // the loaded record.
    QTest::keyClick(form->hoogte, Qt::Key_Escape);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(form->naam->text(), QString("tile 2"));
    QCOMPARE(form->hoogte->text(), QString("0"));
    // Flag bit 0 goes back to what the fixture's tile 2 holds.
    QCOMPARE(form->FlagBoxes[0]->isChecked(), (test::NumberedTile(kOtherTile).flags & 1u) != 0);
    QVERIFY(!EditorButtonsEnabled());

    Type(form->gump, "5");
    // Clicking Cancel itself also restores: the gump returns to tile 2's loaded 6.
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    QCOMPARE(form->gump->text(), QString("6"));
    QVERIFY(!EditorButtonsEnabled());
}

// ---- the destination field ----

void EditorTest::vdest_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // 16384, the last row, is kept.
    QTest::newRow("16384 kept") << "" << "16384" << "16384";
    // Another digit makes 163840, past the last row, and the field is emptied rather than set back
    // to "16384".
    QTest::newRow("one more digit empties") << "16384" << "0" << "";
    // A lone minus is not allowed even as a start.
    QTest::newRow("minus into empty") << "" << "-" << "";
    QTest::newRow("letter into empty") << "" << "a" << "";
    // A letter after "12" empties the whole field, not just the letter.
    QTest::newRow("letter after number") << "12" << "a" << "";
    QTest::newRow("number after number") << "12" << "3" << "123";
}

void EditorTest::vdest() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    form->vdest->setText(start);
    form->vdest->setFocus();
    // The caret goes to the end with nothing selected, so the typed keys append to the start text.
    form->vdest->end(false);
    QTest::keyClicks(form->vdest, typed);
    QCOMPARE(form->vdest->text(), shown);
}

// ---- the picture's popup menu ----

void EditorTest::popupMenuItems() {
    const QList<QAction*> items = form->PopupMenu1->actions();
    const QStringList names{"Savebitmap1", "SaveasDAT1", "openBMP1", "N2", "patchtoVERDATA1",
                            "patchandkeepDAT1", "N3", "Pastebitmap1", "c1"};
    // N2 and N3 are separators with empty captions.
    const QStringList captions{"Save bitmap", "Save as .DAT", "open .BMP", "", "patch to VERDATA",
                               "patch and keep DAT", "", "Paste bitmap", "copy to clipboard"};
    QCOMPARE(items.size(), names.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->objectName(), names[i]);
        QCOMPARE(items[i]->text(), captions[i]);
        QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
        // No item has a shortcut, so items are reached only through the menu.
        QVERIFY(items[i]->shortcut().isEmpty());
    }

    // Opened at the pointer, its states set anew at every opening.
    form->move(0, 0);
    OpenPopup();
    QCOMPARE(form->PopupMenu1->pos(), form->Image1->mapToGlobal(QPoint(40, 40)));
    // Before any load the picture is blank, and patch to VERDATA is disabled.
    QVERIFY(!form->patchtoVERDATA1->isEnabled());
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    QVERIFY(!form->PopupMenu1->isVisible());
    Load();
    ClickCell(kPlainTile);
    OpenPopup();
    // The same item is enabled at the next opening, so the states are set again each time the menu
    // opens.
    QVERIFY(form->patchtoVERDATA1->isEnabled());

    // The items are the form's: a form without "copy to clipboard" has none.
    static const MenuItemDescription withoutCopy[] = {{"openBMP1", "open .BMP"}, {"Pastebitmap1", "Paste bitmap"}};
    FormDescription other = TessarolForm();
    // Only the two shared items are given; ownPopupItems is emptied as well.
    other.sharedPopupItems = withoutCopy;
    other.ownPopupItems = {};
    TForm1 second(other, messages, dialogs, SystemFileOps(), clipboard);
    QCOMPARE(second.PopupMenu1->actions().size(), 2);
    // Items a form does not list stay null pointers.
    QVERIFY(second.c1 == nullptr && second.Savebitmap1 == nullptr);
    // The opening handler must run through on a form whose other items are null.
    second.PopupMenu1Popup();
}

void EditorTest::popupEnabling_data() {
    QTest::addColumn<int>("row");  // -1: nothing selected, the blank picture
    QTest::addColumn<bool>("clipboardBitmap");
    QTest::addColumn<QStringList>("enabled");

    // Items that need a shown picture. Pastebitmap1 also needs a bitmap on the clipboard.
    const QStringList picture{"Savebitmap1", "SaveasDAT1", "openBMP1", "patchtoVERDATA1", "patchandkeepDAT1", "c1"};
    QTest::newRow("blank picture") << -1 << false << QStringList{"openBMP1"};
    QTest::newRow("blank picture, clipboard bitmap") << -1 << true << QStringList{"openBMP1", "Pastebitmap1"};
    QTest::newRow("tile shown, clipboard bitmap") << kPlainTile << true << picture + QStringList{"Pastebitmap1"};
    QTest::newRow("tile shown, no clipboard bitmap") << kPlainTile << false << picture;
    // The broken record shows no picture, so only open .BMP is enabled, as for the blank.
    QTest::newRow("no picture defined") << kBrokenTile << false << QStringList{"openBMP1"};
}

void EditorTest::popupEnabling() {
    QFETCH(int, row);
    QFETCH(bool, clipboardBitmap);
    QFETCH(QStringList, enabled);
    Load();
    if (row >= 0) ClickCell(row);
    // A 24-bit bitmap on the fake clipboard is what enables Paste bitmap.
    if (clipboardBitmap) clipboard.content = Bitmap(20, 10, PixelFormat::Bits24);
    // Each item starts in the state it must leave; "open .BMP" is never changed.
    const QList<QAction*> items = form->PopupMenu1->actions();
    // Each item is set to the opposite of its expected state, so the opening must set every one.
    // open .BMP is left alone, since it is never changed.
    for (QAction* item : items)
        if (item->objectName() != QLatin1String("openBMP1")) item->setEnabled(!enabled.contains(item->objectName()));

    OpenPopup();

    for (QAction* item : items)
        if (!item->isSeparator()) QCOMPARE(item->isEnabled(), enabled.contains(item->objectName()));
}

void EditorTest::patchFromTheWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromBitmapFile");  // else the selected tile's own picture
    QTest::addColumn<int>("destination");      // -1: the selected tile, as the selection wrote it

    QTest::newRow("patch to VERDATA, the tile onto itself") << "patchtoVERDATA1" << false << -1;
    QTest::newRow("open .BMP, patch to VERDATA onto another tile") << "patchtoVERDATA1" << true << 20;
    QTest::newRow("patch and keep DAT onto another tile") << "patchandkeepDAT1" << false << 21;
}

void EditorTest::patchFromTheWindow() {
    QFETCH(QString, command);
    QFETCH(bool, fromBitmapFile);
    QFETCH(int, destination);
    Load();
    ClickCell(kPlainTile);
    if (fromBitmapFile) {
        // Channels of 0, 132 and 255 survive the 5 bits a channel of the art files.
        Bitmap bitmap(7, 5, PixelFormat::Bits24);
        // The three left columns take one colour and the four right ones another, so a flipped or
        // shifted picture would not compare equal.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) bitmap.SetPixel(x, y, x < 3 ? Rgb(255, 0, 132) : Rgb(0, 132, 255));
        QVERIFY(WriteBmpFile(bitmap, dir->Folder() + "in.bmp"));
        // The scripted open dialog returns this path when open .BMP asks for a file.
        dialogs.openAnswer = dir->Folder() + "in.bmp";
        OpenPopup();
        ClickItem("openBMP1");
        // The loaded BMP replaces the picture exactly, at its 7 x 5 size.
        QVERIFY(Picture() == bitmap);
        QCOMPARE(form->Image1->Shown().size(), QSize(7, 5));
    }
    if (destination >= 0)
        Type(form->vdest, QString::number(destination));
    else
        destination = kPlainTile;
    const std::string datPath = dir->Folder() + "kept.dat";
    dialogs.saveAnswer = datPath;
    const Bitmap patched = Picture();
    // Encoding happens on a copy; clipboardAndBitmapFiles shows that encoding changes a picture to
    // 24 bits.
    Bitmap encoded = patched;
    std::vector<std::uint8_t> record;
    // The expected record bytes, produced by the same encoder the patch commands use.
    QCOMPARE(EncodeStaticArtRecord(encoded, record), EncodeError::None);
    const Bytes before = ReadFileBytes("VERDATA.MUL");
    // The destination must be unmarked before, so the mark seen afterwards comes from this patch.
    QVERIFY(!form->TileList().IsMarked(destination));

    OpenPopup();
    ClickItem(command.toLatin1().constData());

    QCOMPARE(messages.messages, (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box,
                                                               "patch completed succesfully", "SUCCES"}}));
    QCOMPARE(hooks.rebuilds, 1);
    const Bytes after = ReadFileBytes("VERDATA.MUL");
    // VERDATA.MUL grows by 20 bytes plus the record, and the record is its last bytes.
    QCOMPARE(after.size(), before.size() + 20 + record.size());
    QVERIFY(std::equal(record.begin(), record.end(), after.end() - static_cast<std::ptrdiff_t>(record.size())));
    QCOMPARE(form->TileList().Cell(0, destination), QString("*"));
    QVERIFY(!FileExists("mirtoc.dat"));
    // Only "patch and keep DAT" writes the DAT file, at the path from the save dialog.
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
    // Still only the one success message: reading the patch back raises none.
    QCOMPARE(messages.messages.size(), std::size_t{1});
}

void EditorTest::patchNeedsADestination_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("datWritten");

    QTest::newRow("patch to VERDATA") << "patchtoVERDATA1" << false;
    QTest::newRow("patch and keep DAT: the DAT file first") << "patchandkeepDAT1" << true;
}

void EditorTest::patchNeedsADestination() {
    QFETCH(QString, command);
    QFETCH(bool, datWritten);
    Load();
    ClickCell(kPlainTile);
    form->vdest->setFocus();
    form->vdest->selectAll();
    // The selection wrote "1" into the destination; it is cleared with a real Backspace key.
    QTest::keyClick(form->vdest, Qt::Key_Backspace);
    QVERIFY(form->vdest->text().isEmpty());
    const std::string datPath = dir->Folder() + "tile.dat";
    dialogs.saveAnswer = datPath;
    const Bytes before = ReadFileBytes("VERDATA.MUL");

    OpenPopup();
    ClickItem(command.toLatin1().constData());

    QCOMPARE(messages.messages, (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box,
                                                               "select VERDATA destination", "ERROR"}}));
    QCOMPARE(hooks.rebuilds, 1);  // told after every patch command, whatever happened
    QVERIFY(ReadFileBytes("VERDATA.MUL") == before);
    // No patch: the tile stays unmarked and VERDATA.MUL is unchanged.
    QVERIFY(!form->TileList().IsMarked(kPlainTile));
    QVERIFY(!FileExists("mirtoc.dat"));
    // "patch and keep DAT" writes the DAT file before it looks for the destination.
    QCOMPARE(FileExists(datPath), datWritten);
}

void EditorTest::clipboardAndBitmapFiles() {
    Load();
    ClickCell(kOtherTile);
    const Bitmap green = Picture();
    OpenPopup();
    ClickItem("c1");
    // "copy to clipboard" puts tile 2's 4 x 4 picture on the fake clipboard.
    QVERIFY(clipboard.content == green);

    ClickCell(kPlainTile);
    OpenPopup();
    ClickItem("Pastebitmap1");
    // Paste replaces tile 1's picture with the clipboard's.
    QVERIFY(Picture() == green);
    QCOMPARE(form->Image1->Shown().size(), QSize(4, 4));

    // "Save bitmap" and File > "Save &As..." save the shown picture alike.
    dialogs.saveAnswer = dir->Folder() + "popup.bmp";
    OpenPopup();
    ClickItem("Savebitmap1");
    dialogs.saveAnswer = dir->Folder() + "menu.bmp";
    // File > "Save As" is triggered from the menu action, not from the popup.
    form->FileSaveAsItem->trigger();
    for (const char* name : {"popup.bmp", "menu.bmp"}) {
        const BmpLoadResult saved = LoadBmpFile(dir->Folder() + name);
        // Both files read back equal to the green picture.
        QVERIFY2(saved.bitmap && *saved.bitmap == green, name);
    }

    // "Save as .DAT" encodes: the picture is 24 bits per pixel from then on.
    dialogs.saveAnswer = dir->Folder() + "tile.dat";
    OpenPopup();
    ClickItem("SaveasDAT1");
    QVERIFY(FileExists(dir->Folder() + "tile.dat"));
    // After "Save as .DAT" the shown picture is 24 bits per pixel.
    QCOMPARE(Picture().Format(), PixelFormat::Bits24);
    QVERIFY(messages.messages.empty());
}

void EditorTest::namesInTheCodePage() {
    // The data set is written without Load, which would write it again and overwrite the name
    // bytes set below.
    WriteDataSet();
    // Tile 9 named in code page bytes: \u00e9, the euro sign and the five bytes the code page leaves undefined.
    const std::string stored = "caf\xE9 \x80\x81\x8D\x8F\x90\x9D";
    // The name field of tile 9 starts 17 bytes into the record, and nameBytes reads its 20 bytes.
    const auto at = static_cast<std::size_t>(TileRecordOffset(9)) + 17;
    const auto nameBytes = [at] {
        const Bytes file = ReadFileBytes("TILEDATA.MUL");
        return std::string(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 20));
    };
    Bytes file = ReadFileBytes("TILEDATA.MUL");
    // The field is zeroed first; the 11 stored bytes then leave 9 zero bytes after them.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), 20, std::uint8_t{0});
    std::copy(stored.begin(), stored.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    WriteFileBytes("TILEDATA.MUL", file);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);

    // Each of the five undefined bytes comes back as the character with the same number.
    const QString shown = QString::fromUtf8("caf\u00e9 \u20ac\u0081\u008d\u008f\u0090\u009d");
    QCOMPARE(form->TileList().Cell(2, 9), shown);
    ClickCell(9);
    QCOMPARE(form->naam->text(), shown);
    // A name loaded like this is not counted as a change.
    QVERIFY(!EditorButtonsEnabled());

    // Saving another field writes the name back byte for byte.
    Type(form->gewicht, "7");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    // The weight save writes the name bytes back unchanged, 11 bytes then 9 zeros.
    QCOMPARE(nameBytes(), stored + std::string(20 - stored.size(), '\0'));

    // A typed name is saved as its code page bytes, one a character, never as "?".
    const QString typed = QString::fromUtf8("\u00e9p\u00e9e \u20ac");
    Type(form->naam, typed);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    // Six characters become six bytes, followed by 14 zeros to fill the 20-byte field.
    QCOMPARE(nameBytes(), std::string("\xE9p\xE9" "e \x80") + std::string(14, '\0'));
    QCOMPARE(form->TileList().Cell(2, 9), typed);
    // Moving away and back reloads tile 9 from the file, so the name is read back and not just
    // kept in the edit.
    ClickCell(10);
    ClickCell(9);
    QCOMPARE(form->naam->text(), typed);
}

// The full demo set: every row, the marks and the tiles a user should be able to see.
void EditorTest::demoDataSet() {
    std::string error;
    // Writes the full sample files and their config into the scratch folder, which is the current
    // folder.
    QVERIFY2(WriteSampleDataSet(dir->Folder(), &error), error.c_str());
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    const TileListModel& list = form->TileList();
    // The last row with a record has its number; the next row has none.
    QCOMPARE(list.Cell(1, kStaticTileCount - 1), QString::number(kStaticTileCount - 1));
    QCOMPARE(list.Cell(1, kStaticTileCount), QString());
    QCOMPARE(list.Cell(2, sample::kTwentyCharacterName).size(), 20);
    for (std::int32_t tile : sample::kArtPatchedTiles) QVERIFY(list.IsMarked(tile));
    QVERIFY(list.IsMarked(sample::kTileDataPatchedTile));

    // Captures this to reach the form and Paste. Pasting makes the goto see the whole number in
    // one change.
    const auto gotoTile = [this](std::int32_t tile) {
        Paste(form->Edit1, QString::number(tile));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(form->State().SelectedTile, tile);
    };
    gotoTile(sample::kBrokenTile);
    QVERIFY(Picture().IsBlankSize());
    bool text = false;
    // Some non-black-on-white text must appear in the area from (10, 10), as in
    // brokenRecordShowsNoPictureText.
    for (int y = 10; y < 30 && !text; ++y)
        for (int x = 10; x < 120 && !text; ++x) text = Picture().Pixel(x, y) != kWhite;
    QVERIFY(text);
    gotoTile(sample::kTwicePatchedTile);
    // A tile patched twice is shown from VERDATA.MUL with a real picture.
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(!Picture().IsBlankSize());
    gotoTile(sample::kHeaderZeroTiles[1]);
    QVERIFY(Picture().IsBlankSize());
    QVERIFY(messages.messages.empty());
}

}  // namespace tess

// QTEST_MAIN creates the application and runs EditorTest's slots. The .moc include below is needed
// because the Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(tess::EditorTest)
#include "EditorTest.moc"
