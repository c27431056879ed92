// The static-only program's window, built from its own form description: the
// shared rows as it places them, and the behaviour its switches choose, driven
// with real mouse and key events on the offscreen platform; and the full editor's
// window beside it, writing the same bytes for the same edits.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <span>
#include <utility>

#include "datafiles/ConfigFile.h"
#include "editor/PictureBox.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/FileOps.h"
#include "platform/BmpFile.h"
#include "programs/quelmont/QuelmontForm.h"
#include "programs/tessarol/TessarolForm.h"
#include "tests/datafiles/DataFixtures.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/ScriptedDialogs.h"

namespace tess {

namespace {

using test::Bytes;

constexpr int kPlainTile = 1;     // 3 x 2 red, class 7 and hue 9 in TILEDATA.MUL
constexpr int kWideTile = 2;      // 251 x 1: beyond the full editor's bounds, drawn here
constexpr int kDiamondTile = 3;   // header 0: a diamond tile
constexpr int kPatchedTile = 4;   // 2 x 2 green in ART.MUL, 5 x 5 blue in VERDATA.MUL
constexpr int kHugeTile = 5;      // 1025 x 1: "illegal file size"

const std::string kFourLines = "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n";

}  // namespace

class QuelmontFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void derivedRows_data();
    void derivedRows();
    void noHintsNoCopyAndFixedClassAndHue();
    void selectsOnDoubleClickOnly();
    void decodesByItsOwnRules();
    void secondSpeedButtonExits();
    void fiveLineConfigReadsFour();
    void patchNeedsATypedDestination();
    void bothProgramsWriteTheSameBytes();

private:
    void Load(const std::string& config = kFourLines);
    void OpenPopup();
    void OpenPopupAndClick(QAction* item);
    QPoint CellCentre(int row, int column = 1) const;
    // Press and release, then the second press that the platform reports as a double click.
    void DoubleClickAt(const QPoint& at) {
        QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<TempDir> dir;
    std::filesystem::path previousDir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    std::unique_ptr<TForm1> form;
};

void QuelmontFormTest::init() {
    dir = std::make_unique<TempDir>();
    previousDir = std::filesystem::current_path();
    std::filesystem::current_path(dir->Folder());
    messages.messages.clear();
    form = std::make_unique<TForm1>(QuelmontForm(), messages, dialogs, SystemFileOps(), clipboard);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void QuelmontFormTest::cleanup() {
    form.reset();
    std::filesystem::current_path(previousDir);
    dir.reset();
}

void QuelmontFormTest::Load(const std::string& config) {
    test::ArtFiles art;
    art.Add(kPlainTile, test::SolidArtRecord(3, 2, 0x7C00));
    art.Add(kWideTile, test::SolidArtRecord(251, 1, 0x7C00));
    // 1012 raw pixels, the first two the zero header.
    Bytes diamond = test::Words({0, 0});
    for (int i = 2; i < 1012; ++i) test::Put16(diamond, 0x001F);
    art.Add(kDiamondTile, diamond);
    art.Add(kPatchedTile, test::SolidArtRecord(2, 2, 0x03E0));
    art.Add(kHugeTile, test::SolidArtRecord(1025, 1, 0x7C00));
    WriteFileBytes("ART.MUL", art.art);
    WriteFileBytes("ARTIDX.MUL", art.Index());
    Bytes tiles = test::TileDataFile(10);
    TileRecord classAndHue = test::NumberedTile(kPlainTile);
    classAndHue.tileClass = 7;
    classAndHue.hue = 9;
    const auto record = classAndHue.ToBytes();
    std::copy(record.begin(), record.end(), tiles.begin() + TileRecordOffset(kPlainTile));
    WriteFileBytes("TILEDATA.MUL", tiles);
    WriteFileBytes("VERDATA.MUL", test::VerdataFile({{kFileIdArt, kStaticBlockBase + kPatchedTile,
                                                      test::SolidArtRecord(5, 5, 0x001F)}}));
    WriteFileBytes(kConfigFileName, Bytes(config.begin(), config.end()));
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    QVERIFY(form->State().Files.StaticFilesOpen());
}

// A right click on the picture opens its menu.
void QuelmontFormTest::OpenPopup() {
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->Image1->mapTo(form.get(), QPoint(40, 40)));
    QTRY_VERIFY(form->PopupMenu1->isVisible());
}

// A click on an item of the menu just opened.
void QuelmontFormTest::OpenPopupAndClick(QAction* item) {
    OpenPopup();
    QMenu* menu = form->PopupMenu1;
    QVERIFY(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QVERIFY(!menu->isVisible());
}

QPoint QuelmontFormTest::CellCentre(int row, int column) const {
    return form->StringGrid1->visualRect(form->TileList().index(row, column)).center();
}

// Rows 32 pixels lower and one later in the tab order than in the full editor,
// with the exceptions of the static-only window; the tool bar's own rows as they are.
void QuelmontFormTest::derivedRows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("tabOrder");

    QTest::newRow("tool bar") << "SpeedBar" << QRect(0, 0, 788, 33) << 0;
    QTest::newRow("open button on the tool bar") << "SpeedButton1" << QRect(8, 4, 25, 25) << -1;
    QTest::newRow("goto label: 24 lower") << "Label1" << QRect(16, 59, 66, 13) << -1;
    QTest::newRow("goto field: 24 lower") << "Edit1" << QRect(88, 56, 89, 21) << 2;
    QTest::newRow("tile list") << "StringGrid1" << QRect(16, 88, 169, 281) << 1;
    QTest::newRow("picture box: 249 high") << "Image1" << QRect(512, 80, 257, 249) << -1;
    QTest::newRow("bevel") << "Bevel1" << QRect(192, 40, 313, 329) << -1;
    QTest::newRow("CheckBox24: 97 wide") << "CheckBox24" << QRect(304, 304, 97, 17) << 33;
    QTest::newRow("CheckBox10") << "CheckBox10" << QRect(400, 288, 81, 17) << 19;
    QTest::newRow("hue") << "kleur" << QRect(424, 112, 49, 21) << 10;
    QTest::newRow("destination") << "vdest" << QRect(616, 344, 81, 21) << 46;
    QTest::newRow("Default to Verdata") << "CheckDefault" << QRect(520, 48, 113, 17) << 47;
}

void QuelmontFormTest::derivedRows() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, tabOrder);
    int found = 0;
    for (const ControlDescription& row : ControlRows(QuelmontForm())) {
        if (name != QLatin1String(row.name)) continue;
        ++found;
        QCOMPARE(QRect(row.left, row.top, row.width, row.height), geometry);
        QCOMPARE(row.tabOrder, tabOrder);
    }
    QCOMPARE(found, 1);
    // Built where the row says; captions may widen a label or check box, never move it.
    QWidget* widget = form->Controls().widgets.value(name);
    QVERIFY(widget);
    QCOMPARE(widget->pos(), geometry.topLeft());
    QCOMPARE(widget->height(), geometry.height());
    QVERIFY(widget->width() >= geometry.width());
}

void QuelmontFormTest::noHintsNoCopyAndFixedClassAndHue() {
    // Only the tool bar's buttons carry a hint, and none is shown.
    for (const ControlDescription& row : ControlRows(QuelmontForm()))
        if (row.kind != ControlKind::SpeedButton) QVERIFY2(row.hint[0] == '\0', row.name);
    for (QWidget* widget : form->Controls().widgets) QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    QVERIFY(form->c1 == nullptr);
    QCOMPARE(form->PopupMenu1->actions().constLast(), form->Pastebitmap1);

    Load();
    DoubleClickAt(CellCentre(kPlainTile));
    QCOMPARE(form->State().SelectedTile, kPlainTile);
    QCOMPARE(form->klasse->text(), QString("0"));
    QCOMPARE(form->kleur->text(), QString("0"));
    QVERIFY(!form->klasse->isEnabled() && !form->kleur->isEnabled());
    // No change check runs for them: nothing is set back, the buttons stay as they are.
    form->kleur->setText("999");
    QCOMPARE(form->kleur->text(), QString("999"));
    QVERIFY(!form->BitBtn1->isEnabled());
    // Save writes the record's own class and hue.
    form->naam->setText("renamed");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(messages.messages.empty());
    const Bytes file = ReadFileBytes("TILEDATA.MUL");
    const auto at = static_cast<std::size_t>(TileRecordOffset(kPlainTile));
    const TileRecord saved = TileRecord::FromBytes(std::span<const std::uint8_t, kTileRecordSize>(file.data() + at, kTileRecordSize));
    QCOMPARE(QString::fromLatin1(saved.Name()), QString("renamed"));
    QCOMPARE(int(saved.tileClass), 7);
    QCOMPARE(int(saved.hue), 9);
}

void QuelmontFormTest::selectsOnDoubleClickOnly() {
    Load();
    form->vdest->setText("12");
    const auto nothingShown = [this] {
        QCOMPARE(form->State().SelectedTile, 0);
        QVERIFY(form->naam->text().isEmpty());
        QVERIFY(form->State().Picture.IsBlankSize());
    };
    // A click, the arrow keys and the goto field move the current cell and show nothing.
    QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, CellCentre(kPatchedTile));
    QCOMPARE(form->StringGrid1->CurrentRow(), kPatchedTile);
    nothingShown();
    QTest::keyClick(form->StringGrid1, Qt::Key_Up);
    QCOMPARE(form->StringGrid1->CurrentRow(), kPatchedTile - 1);
    nothingShown();
    form->Edit1->setText(QString::number(kPlainTile));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCOMPARE(form->StringGrid1->CurrentRow(), kPlainTile);
    nothingShown();
    // A double click right of the last column lies on no cell: nothing.
    const QPoint beside(form->StringGrid1->columnViewportPosition(2) + form->StringGrid1->columnWidth(2) + 3,
                        CellCentre(kPlainTile).y());
    DoubleClickAt(beside);
    nothingShown();

    // A double click shows the tile under the pointer, patched picture and all; the
    // destination keeps what the user typed.
    DoubleClickAt(CellCentre(kPatchedTile));
    QCOMPARE(form->State().SelectedTile, kPatchedTile);
    QCOMPARE(form->naam->text(), QString("tile %1").arg(kPatchedTile));
    QCOMPARE(form->State().Picture.Width(), 5);
    QVERIFY(form->CheckBox1->isChecked());
    QCOMPARE(form->vdest->text(), QString("12"));
    QVERIFY(messages.messages.empty());
}

// The form hands the static-only rules to the decoders: no 250-pixel bound and no
// "No picture defined", a diamond tile for header 0.
void QuelmontFormTest::decodesByItsOwnRules() {
    Load();
    DoubleClickAt(CellCentre(kWideTile));
    QCOMPARE(form->State().Picture.Width(), 251);
    QCOMPARE(form->State().Picture.Pixel(250, 0), Rgb(255, 0, 0));
    DoubleClickAt(CellCentre(kDiamondTile));
    QVERIFY(form->State().Picture.IsBlankSize());
    QCOMPARE(form->State().Picture.Pixel(99, 2), Rgb(0, 0, 255));
    QCOMPARE(form->State().Picture.Pixel(99, 46), kWhite);
    QVERIFY(messages.messages.empty());
    // Drawn into the blank picture's 300 x 300, it offers no picture commands.
    OpenPopup();
    QVERIFY(!form->Savebitmap1->isEnabled() && !form->patchtoVERDATA1->isEnabled());
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    // Beyond 1024 the record is refused with a message.
    DoubleClickAt(CellCentre(kHugeTile));
    QCOMPARE(messages.messages,
             (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box, "illegal file size", "ERROR"}}));
    QVERIFY(form->State().Picture.IsBlankSize());
}

void QuelmontFormTest::secondSpeedButtonExits() {
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(messages.messages.empty());  // nothing was open, nothing to report
}

// The fifth line names the animation file of the full editor; it is never opened,
// even where that file exists.
void QuelmontFormTest::fiveLineConfigReadsFour() {
    WriteFileBytes("animdata.mul", Bytes(548, 0));
    Load(kFourLines + "animdata.mul\n");
    QVERIFY(form->State().Files.Verdata.IsOpen());
    QVERIFY(!form->State().Files.AnimData.IsOpen());
    DoubleClickAt(CellCentre(kPatchedTile));
    QCOMPARE(form->State().Picture.Width(), 5);
    QVERIFY(messages.messages.empty());
}

// A selection leaves the destination empty, so a patch right after it has none.
void QuelmontFormTest::patchNeedsATypedDestination() {
    Load();
    DoubleClickAt(CellCentre(kPlainTile));
    QVERIFY(form->vdest->text().isEmpty());
    const Bytes before = ReadFileBytes("VERDATA.MUL");
    OpenPopupAndClick(form->patchtoVERDATA1);
    QCOMPARE(messages.messages,
             (std::vector<RecordedMessage>{{RecordedMessage::Kind::Box, "select VERDATA destination", "ERROR"}}));
    QVERIFY(ReadFileBytes("VERDATA.MUL") == before);
    QVERIFY(!form->TileList().IsMarked(kPlainTile));
}

// The same edits in both programs' windows, each in a folder of its own holding the
// same data set: a saved record, a bitmap opened and patched with its DAT file kept,
// a second patch over an entry VERDATA.MUL already holds, the picture saved as a
// bitmap. Every file either folder ends with is the same, byte for byte.
void QuelmontFormTest::bothProgramsWriteTheSameBytes() {
    Bitmap bitmap(7, 5, PixelFormat::Bits24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) bitmap.SetPixel(x, y, x < 3 ? Rgb(255, 0, 132) : Rgb(0, 132, 255));
    QVERIFY(WriteBmpFile(bitmap, dir->Folder() + "in.bmp"));
    const std::vector<std::string> written{"TILEDATA.MUL", "VERDATA.MUL", "kept.dat", "out.bmp"};

    std::vector<std::vector<Bytes>> results;
    const std::pair<const char*, const FormDescription*> programs[] = {{"tessarol", &TessarolForm()},
                                                                       {"quelmont", &QuelmontForm()}};
    for (const auto& [program, description] : programs) {
        const std::filesystem::path folder = std::filesystem::path(dir->Folder()) / program;
        QVERIFY(std::filesystem::create_directory(folder));
        std::filesystem::current_path(folder);
        messages.messages.clear();
        form = std::make_unique<TForm1>(*description, messages, dialogs, SystemFileOps(), clipboard);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Load();

        DoubleClickAt(CellCentre(kPlainTile));
        form->naam->setText("edited");
        form->gewicht->setText("12");
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        dialogs.openAnswer = dir->Folder() + "in.bmp";
        OpenPopupAndClick(form->openBMP1);
        form->vdest->setText(QString::number(kPatchedTile));
        dialogs.saveAnswer = (folder / "kept.dat").string();
        OpenPopupAndClick(form->patchandkeepDAT1);
        form->vdest->setText(QString::number(kPlainTile));
        OpenPopupAndClick(form->patchtoVERDATA1);
        dialogs.saveAnswer = (folder / "out.bmp").string();
        OpenPopupAndClick(form->Savebitmap1);
        const RecordedMessage done{RecordedMessage::Kind::Box, "patch completed succesfully", "SUCCES"};
        QCOMPARE(messages.messages, (std::vector<RecordedMessage>{done, done}));

        form.reset();
        std::vector<Bytes> files;
        for (const std::string& name : written) files.push_back(ReadFileBytes((folder / name).string()));
        results.push_back(std::move(files));
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        QVERIFY2(!results[0][i].empty(), written[i].c_str());
        QVERIFY2(results[0][i] == results[1][i], written[i].c_str());
    }
}

}  // namespace tess

QTEST_MAIN(tess::QuelmontFormTest)
#include "QuelmontFormTest.moc"
