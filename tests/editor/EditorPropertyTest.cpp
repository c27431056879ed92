// The tile property editor: range checks, flags, Save and Cancel, names.

#include "tests/editor/EditorFixture.h"

namespace tess {
namespace {

// Where the typing starts in an edit that shows the loaded value, as a user gets there.
enum class Caret { OverSelection, AfterBackspace, AtStart };

}  // namespace
}  // namespace tess

Q_DECLARE_METATYPE(tess::Caret)

namespace tess {

class EditorPropertyTest : public EditorFixture {
    Q_OBJECT

private slots:
    void rangeChecks_data();
    void rangeChecks();
    void numberRefusedAsAWhole_data();
    void numberRefusedAsAWhole();
    void flagToggleAndReentrantChecks();
    void saveChecksWhatTheEditsShow();
    void saveWritesExactlyTheRecord();
    void saveFailuresKeepTheEditor();
    void cancelAndEscape();
};

// ---- the tile property editor ----

void EditorPropertyTest::rangeChecks_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("pasted");  // else typed key by key; numbers are checked on Return

    // Tile 9 of the fixture: weight 9, height 0, layer 0, gump 27, class 0, hue 0, name "tile 9".
    QTest::newRow("weight 300") << "gewicht" << "300" << "9" << false << false;
    QTest::newRow("weight 255") << "gewicht" << "255" << "255" << true << false;
    QTest::newRow("weight letters") << "gewicht" << "x" << "9" << false << false;
    QTest::newRow("weight hexadecimal") << "gewicht" << "$FF" << "$FF" << true << false;
    QTest::newRow("weight negative stays") << "gewicht" << "-1" << "-1" << true << false;
    QTest::newRow("weight trailing space") << "gewicht" << "12 " << "9" << false << false;
    QTest::newRow("height 256") << "hoogte" << "256" << "0" << false << false;
    QTest::newRow("gump 65536") << "gump" << "65536" << "27" << false << false;
    QTest::newRow("gump 65535") << "gump" << "65535" << "65535" << true << false;
    QTest::newRow("layer 7") << "laag" << "7" << "7" << true << false;
    QTest::newRow("class takes no part") << "klasse" << "7" << "7" << false << false;
    QTest::newRow("hue 300") << "kleur" << "300" << "0" << false << false;
    QTest::newRow("21st character") << "naam" << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrst" << true << false;
    QTest::newRow("name back to loaded") << "naam" << "tile 9" << "tile 9" << false << false;
    // Names are Windows-1252 text: 20 characters whatever their UTF-8 length; a character
    // the code page cannot hold is refused like any invalid entry.
    const QString e21 = QString(QChar(0xE9)).repeated(21);
    QTest::newRow("21st \u00e9") << "naam" << e21 << e21.left(20) << true << false;
    QTest::newRow("\u00e9 and \u20ac") << "naam" << QString::fromUtf8("caf\u00e9 \u20ac") << QString::fromUtf8("caf\u00e9 \u20ac")
                                    << true << false;
    QTest::newRow("outside the code page") << "naam" << QString::fromUtf8("oak \u4e00") << "tile 9" << false << false;
    QTest::newRow("pasted outside the code page") << "naam" << QString::fromUtf8("\u0101") << "tile 9" << false << true;
}

void EditorPropertyTest::rangeChecks() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, changed);
    QFETCH(bool, pasted);
    Load();
    ClickCell(9);
    auto* field = form->findChild<QLineEdit*>(edit);
    QVERIFY(field);

    if (pasted)
        Paste(field, typed);
    else
        Type(field, typed);
    // A number is not judged while it is typed: the edit holds every key, not yet set back.
    if (edit != "naam") QCOMPARE(field->text(), typed);
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(field->text(), shown);
    QCOMPARE(EditorButtonsEnabled(), changed);
}

// A value too large for its field goes back to the loaded value whatever the caret did
// on the way; the keys after a set-back never land on the loaded text.
void EditorPropertyTest::numberRefusedAsAWhole_data() {
    QTest::addColumn<Caret>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");  // else a click into the weight edit
    QTest::addColumn<QString>("typedShows");
    QTest::addColumn<QString>("shown");

    // The tall tile's height is 8.
    QTest::newRow("300 over the selection, Return") << Caret::OverSelection << "300" << true << "300" << "8";
    QTest::newRow("300 after Backspace, click away") << Caret::AfterBackspace << "300" << false << "300" << "8";
    QTest::newRow("300 before the 8, Return") << Caret::AtStart << "300" << true << "3008" << "8";
    QTest::newRow("12 after Backspace is kept") << Caret::AfterBackspace << "12" << true << "12" << "12";
    QTest::newRow("2 before the 8 is 28") << Caret::AtStart << "2" << false << "28" << "28";
}

void EditorPropertyTest::numberRefusedAsAWhole() {
    QFETCH(Caret, caret);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(QString, typedShows);
    QFETCH(QString, shown);
    Load();
    ClickCell(kTallTile);
    QLineEdit* height = form->hoogte;
    QCOMPARE(height->text(), QString::number(kTallHeight));

    // A click at the right end puts the caret after the text.
    QTest::mouseClick(height, Qt::LeftButton, {}, QPoint(height->width() - 4, height->height() / 2));
    switch (caret) {
        case Caret::OverSelection: QTest::keyClick(height, Qt::Key_A, Qt::ControlModifier); break;
        case Caret::AfterBackspace: QTest::keyClick(height, Qt::Key_Backspace); break;
        case Caret::AtStart: QTest::keyClick(height, Qt::Key_Home); break;
    }
    QTest::keyClicks(height, typed);
    QCOMPARE(height->text(), typedShows);
    QVERIFY(EditorButtonsEnabled());
    if (byReturn)
        QTest::keyClick(height, Qt::Key_Return);
    else
        QTest::mouseClick(form->gewicht, Qt::LeftButton);

    QCOMPARE(height->text(), shown);
    QCOMPARE(EditorButtonsEnabled(), shown != QString::number(kTallHeight));
}

void EditorPropertyTest::flagToggleAndReentrantChecks() {
    Load();
    ClickCell(kOtherTile);
    QVERIFY(!EditorButtonsEnabled());
    QCheckBox* stairs31 = form->findChild<QCheckBox*>("CheckBox10");
    QCOMPARE(stairs31, form->FlagBoxes[31]);
    ClickBox(stairs31);
    QVERIFY(EditorButtonsEnabled());
    ClickBox(stairs31);
    QVERIFY(!EditorButtonsEnabled());

    // A set-back inside the check runs it again, nested; the outer run decides.
    Type(form->naam, "renamed");
    Type(form->gewicht, "999");
    QTest::keyClick(form->gewicht, Qt::Key_Return);
    QCOMPARE(form->gewicht->text(), QString("2"));
    QVERIFY(EditorButtonsEnabled());
    Type(form->naam, "tile 2");
    QVERIFY(!EditorButtonsEnabled());
}

// Save checks the entry still being typed: one it refuses is set back and nothing is
// written; one it accepts is written as shown.
void EditorPropertyTest::saveChecksWhatTheEditsShow() {
    Load();
    ClickCell(kTallTile);
    const Bytes before = ReadFileBytes("TILEDATA.MUL");
    ClickBox(form->FlagBoxes[3]);
    Type(form->hoogte, "300");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(ReadFileBytes("TILEDATA.MUL") == before);
    QCOMPARE(form->hoogte->text(), QString::number(kTallHeight));
    QVERIFY(EditorButtonsEnabled());  // the flag is still changed
    QVERIFY(messages.messages.empty());

    Type(form->hoogte, "12");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    TileRecord expected = test::NumberedTile(kTallTile);
    expected.height = 12;
    expected.flags ^= 1u << 3;
    const Bytes after = ReadFileBytes("TILEDATA.MUL");
    const auto written = expected.ToBytes();
    QVERIFY(std::equal(written.begin(), written.end(), after.begin() + TileRecordOffset(kTallTile)));
    QCOMPARE(form->hoogte->text(), QString("12"));
    QVERIFY(!EditorButtonsEnabled());
}

void EditorPropertyTest::saveWritesExactlyTheRecord() {
    Load();
    const int tile = 33;
    ClickCell(tile);
    const Bytes before = ReadFileBytes("TILEDATA.MUL");
    Type(form->naam, "oak door");
    Type(form->gewicht, "200");
    Paste(form->laag, "-1");
    Paste(form->gump, "$1234");
    Type(form->hoogte, "17");
    Type(form->klasse, "99");  // shown, never saved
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
    QCOMPARE(after.size(), before.size());
    const auto at = static_cast<std::size_t>(TileRecordOffset(tile));
    const auto written = expected.ToBytes();
    QVERIFY(std::equal(written.begin(), written.end(), after.begin() + static_cast<std::ptrdiff_t>(at)));
    std::copy(before.begin() + static_cast<std::ptrdiff_t>(at),
              before.begin() + static_cast<std::ptrdiff_t>(at + kTileRecordSize),
              after.begin() + static_cast<std::ptrdiff_t>(at));
    QVERIFY(after == before);  // nothing else changed
    QCOMPARE(form->TileList().Cell(2, tile), QString("oak door"));
    QVERIFY(!EditorButtonsEnabled());
}

void EditorPropertyTest::saveFailuresKeepTheEditor() {
    Load();
    // A row beyond the file's records: the last record read stays shown, Save refuses.
    ClickCell(kRecords + 2);
    Type(form->naam, "ghost");
    const Bytes before = ReadFileBytes("TILEDATA.MUL");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].caption, std::string("ERROR"));
    QVERIFY(ReadFileBytes("TILEDATA.MUL") == before);
    QVERIFY(EditorButtonsEnabled());
    QCOMPARE(form->TileList().Cell(2, kRecords + 2), QString());

    // TILEDATA.MUL gone: it cannot be opened for update.
    messages.messages.clear();
    ClickCell(kOtherTile);
    Type(form->naam, "gone");
    std::filesystem::remove("TILEDATA.MUL");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].text, std::string("cannot create file"));
    QVERIFY(EditorButtonsEnabled());
    QCOMPARE(form->TileList().Cell(2, kOtherTile), QString("tile 2"));
}

void EditorPropertyTest::cancelAndEscape() {
    Load();
    ClickCell(kOtherTile);
    QSignalSpy cancels(form->BitBtn2, &QPushButton::clicked);
    // Disabled: Esc presses nothing.
    QTest::keyClick(form->naam, Qt::Key_Escape);
    QCOMPARE(cancels.count(), 0);

    Type(form->naam, "changed");
    Type(form->hoogte, "44");
    ClickBox(form->FlagBoxes[0]);
    QTest::keyClick(form->hoogte, Qt::Key_Escape);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(form->naam->text(), QString("tile 2"));
    QCOMPARE(form->hoogte->text(), QString("0"));
    QCOMPARE(form->FlagBoxes[0]->isChecked(), (test::NumberedTile(kOtherTile).flags & 1u) != 0);
    QVERIFY(!EditorButtonsEnabled());

    Type(form->gump, "5");
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    QCOMPARE(form->gump->text(), QString("6"));
    QVERIFY(!EditorButtonsEnabled());
}

int RunEditorPropertyTests(int argc, char** argv) {
    EditorPropertyTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorPropertyTest.moc"
