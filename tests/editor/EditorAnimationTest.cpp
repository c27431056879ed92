// The animation editor in the window: the loader, the yellow rows, the record
// editor's commits, the frame strip with its scrolling, and the preview.

#include <QLabel>

#include <map>

#include "animation/AnimationEditor.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/VerdataImage.h"

namespace tess {

using test::operator+;

namespace {

constexpr int kAnimTile = 9;     // animdata.mul: 3 frames (tiles 1, 2, 5), delay 2
constexpr int kLongTile = 16;    // block 2, patched in VERDATA.MUL: 9 frames there, 2 in animdata.mul
constexpr int kDroppedTile = 17; // 1 frame in animdata.mul, none in the patched copy

constexpr QRgb kNone = 0;  // a cell of the strip with nothing drawn (transparent white)
const QRgb kRedCell = qRgb(255, 0, 0);
const QRgb kGreenCell = qRgb(0, 255, 0);
// Colours of the 15-bit pictures, as Bitmap::Pixel gives them.
constexpr std::uint32_t kRedPixel = 0x0000FF, kGreenPixel = 0x00FF00, kWhitePixel = 0xFFFFFF;

// One 68-byte record: 64 signed offsets, a reserved byte, the count, the delay, a reserved byte.
Bytes Record(int count, int delay, std::initializer_list<int> offsets) {
    Bytes b(68, 0);
    std::size_t i = 0;
    for (int offset : offsets) b[i++] = static_cast<std::uint8_t>(static_cast<std::int8_t>(offset));
    b[64] = 0xAA;  // reserved
    b[65] = static_cast<std::uint8_t>(count);
    b[66] = static_cast<std::uint8_t>(delay);
    return b;
}

// A 548-byte block: a 4-byte header, then eight records; slots not given have no animation.
Bytes Block(const std::map<int, Bytes>& records) {
    Bytes b{0xB1, 0xB2, 0xB3, 0xB4};
    for (int s = 0; s < 8; ++s) b = b + (records.contains(s) ? records.at(s) : Bytes(68, 0));
    return b;
}

enum class CommitBy { Return, FocusLoss, SpeedButton };
using Frame = std::pair<QSize, std::uint32_t>;  // the preview picture's size and its pixel at (1, 1)

}  // namespace

}  // namespace tess

Q_DECLARE_METATYPE(tess::CommitBy)
Q_DECLARE_METATYPE(tess::Frame)

namespace tess {

class EditorAnimationTest : public EditorFixture {
    Q_OBJECT

private slots:
    void init();
    void loaderFailure_data();
    void loaderFailure();
    void loaderSuccessAndFailedRepeat();
    void selectionResetsTheEditor_data();
    void selectionResetsTheEditor();
    void loadOrNewRecord_data();
    void loadOrNewRecord();
    void offsetCommit_data();
    void offsetCommit();
    void delayCommit_data();
    void delayCommit();
    void countCommit_data();
    void countCommit();
    void scrolling();
    void previewPasses_data();
    void previewPasses();
    void previewWithDelayZeroNeverTicks();
    void patching();
    void patchCommitsWhatTheBoxesShow_data();
    void patchCommitsWhatTheBoxesShow();

private:
    void WriteAnimationData();
    void LoadAll();
    void SelectAndPress(int tile, QToolButton* button);
    static void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QStringList OffsetTexts() const;
    QStringList LabelTexts() const;
    QList<QRgb> StripCells() const;

    AnimationEditor* editor = nullptr;
};

void EditorAnimationTest::init() {
    EditorFixture::init();
    auto owned = std::make_unique<AnimationEditor>(*form);
    editor = owned.get();
    form->InstallAnimationEditor(std::move(owned));
    // Patched frames must come from VERDATA.MUL even so.
    form->CheckDefault->setChecked(false);
}

// animdata.mul of five blocks (tiles 0 to 39) and a VERDATA.MUL copy of block 2.
void EditorAnimationTest::WriteAnimationData() {
    const Bytes animData = Block({}) + Block({{1, Record(3, 2, {-8, -7, -4, -6, -7})}}) +
                           Block({{0, Record(2, 1, {-15, -14})}, {1, Record(1, 1, {-16})}}) + Block({}) + Block({});
    WriteFileBytes("animdata.mul", animData);
    const Bytes patchedBlock2 = Block({{0, Record(9, 1, {-15, -14, -15, -14, -15, -14, -15, -14, -11})},
                                       {1, Record(0, 0, {-16, -15, -16, -15, -16, -15, -16, -15})}});
    extraVerdata = {{kFileIdAnim, 2, patchedBlock2}};
    fifthConfigLine = "animdata.mul";
}

void EditorAnimationTest::LoadAll() {
    WriteAnimationData();
    Load();
    Click(form->SpeedButton2);
    QVERIFY(messages.messages.empty());
}

void EditorAnimationTest::SelectAndPress(int tile, QToolButton* button) {
    ClickCell(tile);
    QVERIFY(button->isEnabled());
    Click(button);
}

QStringList EditorAnimationTest::OffsetTexts() const {
    QStringList texts;
    for (QLineEdit* edit : editor->p) {
        // A disabled edit is always empty.
        if (!edit->isEnabled() && !edit->text().isEmpty()) return {"disabled but not empty"};
        texts << edit->text();
    }
    return texts;
}

QStringList EditorAnimationTest::LabelTexts() const {
    QStringList texts;
    for (QLabel* label : editor->loc) texts << label->text();
    return texts;
}

// The top-left pixel of each of the strip's eight cells, as the picture box paints it.
QList<QRgb> EditorAnimationTest::StripCells() const {
    const QImage& strip = editor->animedit->Shown();
    QList<QRgb> cells;
    for (int c = 0; c < 8; ++c) {
        const QRgb pixel = strip.pixel(5 + 70 * c, 3);
        cells << (qAlpha(pixel) == 0 ? kNone : pixel);
    }
    return cells;
}

// ---- the loader ----

void EditorAnimationTest::loaderFailure_data() {
    QTest::addColumn<bool>("mainLoad");
    QTest::addColumn<QString>("fifthLine");

    QTest::newRow("before the main load") << false << "animdata.mul";
    QTest::newRow("four-line fileloc.cfg") << true << "";
    QTest::newRow("no such file") << true << "missing.mul";
    QTest::newRow("fifth line is not trimmed") << true << "animdata.mul ";
}

void EditorAnimationTest::loaderFailure() {
    QFETCH(bool, mainLoad);
    QFETCH(QString, fifthLine);
    WriteAnimationData();
    fifthConfigLine = fifthLine.toStdString();
    if (mainLoad) Load();
    else WriteDataSet();
    Click(form->SpeedButton2);

    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].kind, RecordedMessage::Kind::Plain);
    QCOMPARE(messages.messages[0].text,
             std::string("failed to load animdata.mul. Config file incorrect or main application not started"));
    for (QToolButton* button : {editor->nAnim, editor->lAnim, editor->sAnim, editor->pAnim})
        QVERIFY(!button->isEnabled());
    QVERIFY(!editor->IsTileAnimated(QString::number(kAnimTile)));
}

void EditorAnimationTest::loaderSuccessAndFailedRepeat() {
    LoadAll();
    QVERIFY(editor->nAnim->isEnabled() && editor->pAnim->isEnabled());
    QVERIFY(!editor->sAnim->isEnabled() && !editor->lAnim->isEnabled());
    QCOMPARE(editor->Animation().animatedTiles.InOrder(),
             (std::vector<std::int64_t>{kAnimTile, kLongTile, kDroppedTile, kLongTile}));

    const auto yellowRows = [this] {
        TileGrid* grid1 = form->StringGrid1;
        grid1->scrollTo(form->TileList().index(kDroppedTile + 1, 0), QAbstractItemView::PositionAtBottom);
        const QImage grid = grid1->viewport()->grab().toImage();
        QList<int> rows;
        for (int row = kAnimTile - 1; row <= kDroppedTile + 1; ++row) {
            int yellow = 0;
            for (int column = 0; column < 3; ++column) {
                const QRect cell = grid1->visualRect(form->TileList().index(row, column));
                yellow += grid.pixel(cell.right() - 1, cell.bottom() - 1) == qRgb(255, 255, 0);
            }
            if (yellow == 3) rows << row;
            else if (yellow != 0) rows << -row;  // a row only partly yellow
        }
        return rows;
    };
    QCOMPARE(yellowRows(), (QList<int>{kAnimTile, kLongTile, kDroppedTile}));

    // A failed repeat keeps the previous load: its rows, its buttons and lAnim's file.
    fifthConfigLine.clear();
    WriteDataSet();
    Click(form->SpeedButton2);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(yellowRows(), (QList<int>{kAnimTile, kLongTile, kDroppedTile}));
    QVERIFY(editor->nAnim->isEnabled() && editor->pAnim->isEnabled());
    SelectAndPress(kAnimTile, editor->lAnim);
    QCOMPARE(editor->animcount->text(), QString("3"));
}

// ---- the record editor ----

void EditorAnimationTest::selectionResetsTheEditor_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("lAnimEnabled");

    QTest::newRow("animated") << kAnimTile << true;
    QTest::newRow("animated in animdata.mul only") << kDroppedTile << true;
    QTest::newRow("not animated") << kPlainTile << false;
}

void EditorAnimationTest::selectionResetsTheEditor() {
    QFETCH(int, row);
    QFETCH(bool, lAnimEnabled);
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    Click(editor->pAnim);
    QVERIFY(editor->PreviewRunning());

    ClickCell(row);
    QCOMPARE(editor->lAnim->isEnabled(), lAnimEnabled);
    QVERIFY(!editor->sAnim->isEnabled());
    QVERIFY(!editor->PreviewRunning() && !editor->AnimTimer->isActive());
    QCOMPARE(OffsetTexts(), QStringList(8, QString()));
    QCOMPARE(LabelTexts(), QStringList(8, QString()));
    for (QLineEdit* edit : editor->p) QVERIFY(!edit->isEnabled());
    QVERIFY(!editor->animcount->isEnabled() && !editor->delay->isEnabled());
    QCOMPARE(editor->animcount->text(), QString("3"));  // the texts stay
    QCOMPARE(StripCells(), QList<QRgb>(8, kNone));
    QVERIFY(editor->ImageStore().empty());
    // The record itself is kept.
    QCOMPARE(int(editor->Animation().editRecord.frameCount), 3);
}

void EditorAnimationTest::loadOrNewRecord_data() {
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QStringList>("offsets");
    QTest::addColumn<QList<QRgb>>("cells");

    const QString none;
    // Tile 5 has an art patch: its frame is the patched red, not the blue of ART.MUL.
    QTest::newRow("lAnim, three frames") << kAnimTile << "lAnim" << "3" << "2"
                                         << QStringList{"-8", "-7", "-4", none, none, none, none, none}
                                         << QList<QRgb>{kRedCell, kGreenCell, kRedCell, kNone, kNone, kNone, kNone, kNone};
    QTest::newRow("lAnim, the patched copy wins")
        << kLongTile << "lAnim" << "9" << "1" << QStringList{"-15", "-14", "-15", "-14", "-15", "-14", "-15", "-14"}
        << QList<QRgb>{kRedCell, kGreenCell, kRedCell, kGreenCell, kRedCell, kGreenCell, kRedCell, kGreenCell};
    QTest::newRow("lAnim, no frames") << kDroppedTile << "lAnim" << "0" << "0"
                                      << QStringList{"-16", "-15", "-16", "-15", "-16", "-15", "-16", "-15"}
                                      << QList<QRgb>(8, kNone);
    QTest::newRow("nAnim") << kPlainTile << "nAnim" << "1" << "1"
                           << QStringList{"0", none, none, none, none, none, none, none}
                           << QList<QRgb>{kRedCell, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
}

void EditorAnimationTest::loadOrNewRecord() {
    QFETCH(int, tile);
    QFETCH(QString, button);
    QFETCH(QString, count);
    QFETCH(QString, delay);
    QFETCH(QStringList, offsets);
    QFETCH(QList<QRgb>, cells);
    LoadAll();
    SelectAndPress(tile, button == "lAnim" ? editor->lAnim : editor->nAnim);

    QCOMPARE(editor->animcount->text(), count);
    QCOMPARE(editor->delay->text(), delay);
    QVERIFY(editor->animcount->isEnabled() && editor->delay->isEnabled());
    QCOMPARE(OffsetTexts(), offsets);
    QStringList labels;
    for (int k = 0; k < 8; ++k) labels << (offsets[k].isEmpty() ? QString() : QString::number(k + 1));
    QCOMPARE(LabelTexts(), labels);
    QCOMPARE(StripCells(), cells);
    QVERIFY(editor->sAnim->isEnabled());
    QVERIFY(messages.messages.empty());
}

void EditorAnimationTest::offsetCommit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CommitBy>("by");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QRgb>("cell0");

    // p1 of tile 9 holds -8 (tile 1, red); -7 is tile 2 (green).
    QTest::newRow("Return") << "-7" << CommitBy::Return << -7 << "-7" << kGreenCell;
    QTest::newRow("focus loss") << "-7" << CommitBy::FocusLoss << -7 << "-7" << kGreenCell;
    QTest::newRow("goright and pAnim commit nothing") << "-7" << CommitBy::SpeedButton << -8 << "-7" << kRedCell;
    QTest::newRow("127") << "127" << CommitBy::Return << 127 << "127" << kNone;
    QTest::newRow("128 set back") << "128" << CommitBy::Return << -8 << "-8" << kRedCell;
    QTest::newRow("-128 set back") << "-128" << CommitBy::FocusLoss << -8 << "-8" << kRedCell;
    QTest::newRow("below tile 0 set back") << "-10" << CommitBy::Return << -8 << "-8" << kRedCell;
    QTest::newRow("not a number set back") << "1a" << CommitBy::Return << -8 << "-8" << kRedCell;
}

void EditorAnimationTest::offsetCommit() {
    QFETCH(QString, typed);
    QFETCH(CommitBy, by);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QRgb, cell0);
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    QLineEdit* p1 = editor->p[0];
    Type(p1, typed);
    QCOMPARE(int(editor->Animation().editRecord.frameOffsets[0]), -8);  // typing alone commits nothing

    switch (by) {
        case CommitBy::Return: QTest::keyClick(p1, Qt::Key_Return); break;
        case CommitBy::FocusLoss: QTest::mouseClick(editor->p[1], Qt::LeftButton); break;
        case CommitBy::SpeedButton:
            // The speed buttons take no focus: the entry stays pending.
            Click(editor->goright);
            for (int press = 0; press < 2; ++press) Click(editor->pAnim);
            QCOMPARE(QApplication::focusWidget(), p1);
            break;
    }
    QCOMPARE(int(editor->Animation().editRecord.frameOffsets[0]), stored);
    QCOMPARE(p1->text(), shown);
    // The tile of 127 has no picture: the redraw leaves that frame as the last decoded one was.
    if (cell0 != kNone) QCOMPARE(StripCells()[0], cell0);
    QCOMPARE(editor->p[1]->text(), QString("-7"));
    QVERIFY(messages.messages.empty());
}

void EditorAnimationTest::delayCommit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CommitBy>("by");  // SpeedButton: nothing finishes the entry
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");

    // After nAnim the delay is 1. A value that does not fit is refused whole, never a prefix of it.
    QTest::newRow("-1 Return") << "-1" << CommitBy::Return << 1 << "1";
    QTest::newRow("30 Return") << "30" << CommitBy::Return << 1 << "1";
    QTest::newRow("30 focus loss") << "30" << CommitBy::FocusLoss << 1 << "1";
    QTest::newRow("300 Return") << "300" << CommitBy::Return << 1 << "1";
    QTest::newRow("12 Return") << "12" << CommitBy::Return << 12 << "12";
    QTest::newRow("7 focus loss") << "7" << CommitBy::FocusLoss << 7 << "7";
    QTest::newRow("5 typed only") << "5" << CommitBy::SpeedButton << 1 << "5";
}

// The delay box commits what it shows on Return (which also stops the preview) and when
// the focus leaves it; a running preview keeps its interval until it is started again.
void EditorAnimationTest::delayCommit() {
    QFETCH(QString, typed);
    QFETCH(CommitBy, by);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    LoadAll();
    SelectAndPress(kAnimTile, editor->nAnim);
    Click(editor->pAnim);
    QCOMPARE(editor->AnimTimer->interval(), 100);
    QLineEdit* delay = editor->delay;
    Type(delay, typed);
    QCOMPARE(int(editor->Animation().editRecord.frameDelay), 1);  // typing alone commits nothing

    if (by == CommitBy::Return) QTest::keyClick(delay, Qt::Key_Return);
    if (by == CommitBy::FocusLoss) QTest::mouseClick(editor->p[0], Qt::LeftButton);

    QCOMPARE(int(editor->Animation().editRecord.frameDelay), stored);
    QCOMPARE(delay->text(), shown);
    QCOMPARE(editor->PreviewRunning(), by != CommitBy::Return);
    if (editor->PreviewRunning()) {
        QCOMPARE(editor->AnimTimer->interval(), 100);
        Click(editor->pAnim);
    }
    Click(editor->pAnim);
    QCOMPARE(editor->AnimTimer->interval(), stored * 100);
    QVERIFY(messages.messages.empty());
}

void EditorAnimationTest::countCommit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("offsets");
    QTest::addColumn<int>("images");

    const QString none;
    // Tile 9's record holds -8, -7, -4, -6, -7 and then zeros.
    const QStringList firstEight{"-8", "-7", "-4", "-6", "-7", "0", "0", "0"};
    QTest::newRow("0: all eight edits, no frame") << "0" << 0 << firstEight << 0;
    QTest::newRow("3 to 5: p4 and p5 with what they held") << "5" << 5
                                                           << QStringList{"-8", "-7", "-4", "-6", "-7", none, none, none}
                                                           << 5;
    QTest::newRow("64") << "64" << 64 << firstEight << 64;
    QTest::newRow("65 set back") << "65" << 3 << QStringList{"-8", "-7", "-4", none, none, none, none, none} << 3;
    QTest::newRow("negative set back") << "-1" << 3 << QStringList{"-8", "-7", "-4", none, none, none, none, none}
                                       << 3;
}

void EditorAnimationTest::countCommit() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QStringList, offsets);
    QFETCH(int, images);
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    Type(editor->animcount, typed);
    QTest::keyClick(editor->animcount, Qt::Key_Return);

    QCOMPARE(int(editor->Animation().editRecord.frameCount), stored);
    QCOMPARE(editor->animcount->text(), QString::number(stored));
    QCOMPARE(OffsetTexts(), offsets);
    QCOMPARE(int(editor->ImageStore().size()), images);
    if (images == 0) QCOMPARE(StripCells(), QList<QRgb>(8, kNone));
}

void EditorAnimationTest::scrolling() {
    LoadAll();
    SelectAndPress(kLongTile, editor->lAnim);  // nine frames; the ninth is tile 5's patched red
    const QStringList firstLabels{"1", "2", "3", "4", "5", "6", "7", "8"};
    Click(editor->goleft);
    QCOMPARE(LabelTexts(), firstLabels);

    for (int press = 0; press < 2; ++press) Click(editor->goright);  // the second does nothing
    QCOMPARE(LabelTexts(), (QStringList{"2", "3", "4", "5", "6", "7", "8", "9"}));
    QCOMPARE(OffsetTexts(), (QStringList{"-14", "-15", "-14", "-15", "-14", "-15", "-14", "-11"}));
    QCOMPARE(StripCells()[0], kGreenCell);
    QCOMPARE(StripCells()[7], kRedCell);
    Click(editor->goleft);
    QCOMPARE(LabelTexts(), firstLabels);
    QCOMPARE(StripCells()[7], kGreenCell);

    // 64 frames: the strip goes as far as frame 64 and no further.
    Type(editor->animcount, "64");
    QTest::keyClick(editor->animcount, Qt::Key_Return);
    for (int press = 0; press < 57; ++press) Click(editor->goright);
    QCOMPARE(editor->Animation().stripOffset, 56);
    QCOMPARE(LabelTexts(), (QStringList{"57", "58", "59", "60", "61", "62", "63", "64"}));
    // A scrolled edit edits the frame its cell shows.
    Type(editor->p[0], "-14");
    QTest::keyClick(editor->p[0], Qt::Key_Return);
    QCOMPARE(int(editor->Animation().editRecord.frameOffsets[56]), -14);
    QCOMPARE(StripCells()[0], kGreenCell);
    QCOMPARE(editor->Animation().stripOffset, 56);
    // A new count starts the strip over.
    Type(editor->animcount, "63");
    QTest::keyClick(editor->animcount, Qt::Key_Return);
    QCOMPARE(LabelTexts(), firstLabels);
}

// ---- the preview ----

void EditorAnimationTest::previewPasses_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<Frame>>("ticks");

    const QSize small(70, 110), blank(300, 300);
    // Tile 9: red, green, then tile 5's patched red; frame 0 of a later pass stands on a blank picture.
    QTest::newRow("three frames") << "3"
                                  << QList<Frame>{{small, kRedPixel}, {small, kGreenPixel}, {small, kRedPixel},
                                                  {blank, kRedPixel}, {small, kGreenPixel}};
    QTest::newRow("no frames") << "0" << QList<Frame>(3, {blank, kWhitePixel});
}

void EditorAnimationTest::previewPasses() {
    QFETCH(QString, count);
    QFETCH(QList<Frame>, ticks);
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    Type(editor->animcount, count);
    QTest::keyClick(editor->animcount, Qt::Key_Return);
    Click(editor->pAnim);
    QCOMPARE(editor->AnimTimer->interval(), 200);

    // The first tick comes from the timer; the later ones are run as it runs them.
    const Frame first = ticks.front();
    QTRY_COMPARE(QSize(Picture().Width(), Picture().Height()), first.first);
    QList<Frame> seen{{QSize(Picture().Width(), Picture().Height()), Picture().Pixel(1, 1)}};
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        editor->AnimTimerTimer();
        seen.append({QSize(Picture().Width(), Picture().Height()), Picture().Pixel(1, 1)});
    }
    QCOMPARE(seen, ticks);
    QCOMPARE(form->Image1->Shown().size(), ticks.back().first);

    // The second press stops it; the last frame stays.
    Click(editor->pAnim);
    QVERIFY(!editor->AnimTimer->isActive() && !editor->PreviewRunning());
    QCOMPARE(QSize(Picture().Width(), Picture().Height()), ticks.back().first);
}

void EditorAnimationTest::previewWithDelayZeroNeverTicks() {
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    Type(editor->delay, "0");
    QTest::keyClick(editor->delay, Qt::Key_Return);
    Click(editor->pAnim);
    QVERIFY(editor->PreviewRunning());
    QVERIFY(!editor->AnimTimer->isActive());
    Click(editor->pAnim);
    QVERIFY(!editor->PreviewRunning());
    // Started again after a delay is set, it ticks.
    Type(editor->delay, "1");
    QTest::keyClick(editor->delay, Qt::Key_Return);
    Click(editor->pAnim);
    QVERIFY(editor->AnimTimer->isActive());
    QCOMPARE(editor->AnimTimer->interval(), 100);
}

// ---- sAnim ----

// The first patch of a block rebuilds VERDATA.MUL, and the tile's row turns yellow at
// once; the next patch of that block goes into the new copy in place and keeps the
// first; a record of no frames patches nothing.
void EditorAnimationTest::patching() {
    LoadAll();
    const auto isYellow = [this](int row) {
        const QRect cell = form->StringGrid1->visualRect(form->TileList().index(row, 0));
        return form->StringGrid1->viewport()->grab(cell).toImage().pixel(cell.width() - 2, cell.height() - 2) ==
               qRgb(255, 255, 0);
    };
    const RecordedMessage completed{RecordedMessage::Kind::Box, "patch completed succesfully", "SUCCES"};
    const Bytes before = ReadFileBytes("VERDATA.MUL");
    QVERIFY(!isYellow(kPlainTile));

    SelectAndPress(kPlainTile, editor->nAnim);
    Type(editor->animcount, "2");
    QTest::keyClick(editor->animcount, Qt::Key_Return);
    Type(editor->p[1], "1");
    QTest::keyClick(editor->p[1], Qt::Key_Return);
    Click(editor->sAnim);
    QCOMPARE(messages.messages, std::vector<RecordedMessage>{completed});
    const Bytes rebuilt = ReadFileBytes("VERDATA.MUL");
    QCOMPARE(rebuilt.size(), before.size() + 568);
    QCOMPARE(image::EntriesOf(rebuilt)->back(),
             (VerdataEntry{kFileIdAnim, 0, static_cast<std::uint32_t>(before.size() + 20), 548, 1}));
    QVERIFY(isYellow(kPlainTile));
    QVERIFY(editor->lAnim->isEnabled() && editor->sAnim->isEnabled());
    QVERIFY(!std::filesystem::exists("mirtoc.dat"));

    messages.messages.clear();
    SelectAndPress(kOtherTile, editor->nAnim);
    Click(editor->sAnim);
    QCOMPARE(messages.messages, std::vector<RecordedMessage>{completed});
    QCOMPARE(ReadFileBytes("VERDATA.MUL").size(), rebuilt.size());
    SelectAndPress(kPlainTile, editor->lAnim);
    QCOMPARE(editor->animcount->text(), QString("2"));
    QCOMPARE(editor->p[1]->text(), QString("1"));

    messages.messages.clear();
    const Bytes patched = ReadFileBytes("VERDATA.MUL");
    SelectAndPress(kDroppedTile, editor->lAnim);
    QCOMPARE(editor->animcount->text(), QString("0"));
    Click(editor->sAnim);
    QVERIFY(messages.messages.empty());
    QVERIFY(ReadFileBytes("VERDATA.MUL") == patched);
}

void EditorAnimationTest::patchCommitsWhatTheBoxesShow_data() {
    QTest::addColumn<QStringList>("entries");  // "box=text", typed in this order; the last is left pending
    QTest::addColumn<bool>("patched");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<int>>("offsets");  // the first three
    QTest::addColumn<QStringList>("shown");   // the boxes' texts afterwards, as entries

    // Tile 9's record: 3 frames, delay 2, offsets -8, -7, -4.
    const QList<int> loaded{-8, -7, -4};
    QTest::newRow("count") << QStringList{"animcount=2"} << true << 2 << 2 << loaded << QStringList{"2"};
    QTest::newRow("delay") << QStringList{"delay=7"} << true << 3 << 7 << loaded << QStringList{"7"};
    QTest::newRow("offset") << QStringList{"p2=-4"} << true << 3 << 2 << QList<int>{-8, -4, -4} << QStringList{"-4"};
    QTest::newRow("count 65 refused") << QStringList{"animcount=65"} << false << 3 << 2 << loaded << QStringList{"3"};
    QTest::newRow("delay 300 refused") << QStringList{"delay=300"} << false << 3 << 2 << loaded << QStringList{"2"};
    QTest::newRow("offset below tile 0 refused")
        << QStringList{"delay=7", "p1=-10"} << false << 3 << 7 << loaded << QStringList{"7", "-8"};
    QTest::newRow("count 0 patches nothing") << QStringList{"animcount=0"} << false << 0 << 2 << loaded
                                             << QStringList{"0"};
}

// sAnim commits the entry still pending in a box first, as Return would: VERDATA.MUL gets
// what the boxes show, and a refused value is set back and patches nothing.
void EditorAnimationTest::patchCommitsWhatTheBoxesShow() {
    QFETCH(QStringList, entries);
    QFETCH(bool, patched);
    QFETCH(int, count);
    QFETCH(int, delay);
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, shown);
    LoadAll();
    SelectAndPress(kAnimTile, editor->lAnim);
    const Bytes before = ReadFileBytes("VERDATA.MUL");
    QList<QLineEdit*> boxes;
    for (const QString& entry : entries) {
        boxes << form->findChild<QLineEdit*>(entry.section('=', 0, 0));
        Type(boxes.back(), entry.section('=', 1));
    }
    Click(editor->sAnim);

    const auto recordFields = [](const AnimRecord& r) {
        return QList<int>{r.frameCount, r.frameDelay, r.frameOffsets[0], r.frameOffsets[1], r.frameOffsets[2]};
    };
    const QList<int> expected = QList<int>{count, delay} + offsets;
    QCOMPARE(recordFields(editor->Animation().editRecord), expected);
    QStringList texts;
    for (QLineEdit* box : boxes) texts << box->text();
    QCOMPARE(texts, shown);
    if (patched) {
        QCOMPARE(messages.messages, (std::vector<RecordedMessage>{
                                        {RecordedMessage::Kind::Box, "patch completed succesfully", "SUCCES"}}));
        QCOMPARE(recordFields(ReadEffectiveBlock(form->State(), editor->Animation(), AnimBlockOf(kAnimTile))
                                  .block.records[AnimSlotOf(kAnimTile)]),
                 expected);
    } else {
        QVERIFY(messages.messages.empty());
        QVERIFY(ReadFileBytes("VERDATA.MUL") == before);
    }
}

int RunEditorAnimationTests(int argc, char** argv) {
    EditorAnimationTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorAnimationTest.moc"
