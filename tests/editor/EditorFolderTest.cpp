// The data folder: GO without fileloc.cfg offers the folder dialog, File > Open data
// folder..., a folder whose files have other names' case and no fileloc.cfg, and the
// fileloc.cfg the user is offered for it.

#include "tests/editor/EditorFixture.h"

namespace tess {

class EditorFolderTest : public EditorFixture {
    Q_OBJECT

private slots:
    void goOffersTheFolderDialog_data();
    void goOffersTheFolderDialog();
    void cancelledDialogLeavesTheMessage();
    void menuOpensAFolderWithItsFileloc();

private:
    // The small data set moved into `folder` under `names` (ART.MUL, ARTIDX.MUL,
    // TILEDATA.MUL, VERDATA.MUL as written), without its fileloc.cfg.
    std::string MoveDataSetTo(const std::string& folder, const std::array<const char*, 4>& names) {
        WriteDataSet();
        const std::filesystem::path into = std::filesystem::path(dir->Folder()) / folder;
        std::filesystem::create_directory(into);
        for (std::size_t i = 0; i < names.size(); ++i) std::filesystem::rename(kUsualDataFileNames[i], into / names[i]);
        std::filesystem::remove(kConfigFileName);
        return into.string();
    }
    void ClickFileMenuItem(QAction* item) {
        QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form->FileMenu->isVisible());
        QTest::mouseClick(form->FileMenu, Qt::LeftButton, {}, form->FileMenu->actionGeometry(item).center());
        QVERIFY(!form->FileMenu->isVisible());
    }
};

// A folder copied from a system whose names ignore case, without fileloc.cfg: its
// files are found by their usual names in any case, and a fileloc.cfg naming them as
// they are is written only when the user says yes.
void EditorFolderTest::goOffersTheFolderDialog_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("fileloc.cfg accepted") << true;
    QTest::newRow("fileloc.cfg declined") << false;
}

void EditorFolderTest::goOffersTheFolderDialog() {
    QFETCH(bool, accept);
    const std::string home = std::filesystem::current_path().string();
    const std::string game = MoveDataSetTo("game", {"art.mul", "Artidx.mul", "TILEDATA.mul", "verdata.MUL"});
    dialogs.folderAnswer = game;
    messages.answerYes = accept;
    QSignalSpy loaded(form.get(), &TForm1::DataFolderLoaded);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);

    QCOMPARE(dialogs.seenFolder.size(), std::size_t{1});
    QCOMPARE(dialogs.seenFolder[0].start, home);
    QVERIFY(QString::fromStdString(dialogs.seenFolder[0].title).contains(QString::fromStdString(home)));
    QCOMPARE(std::filesystem::current_path().string(), game);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].kind, RecordedMessage::Kind::Question);
    QVERIFY(QString::fromStdString(messages.messages[0].text).contains(QString::fromStdString(game)));
    QCOMPARE(form->TileList().Cell(2, 12), QString("tile 12"));
    QVERIFY(form->TileList().IsMarked(kPatchedTile));
    // The writers' paths are the files as found.
    QCOMPARE(form->State().Files.VerdataPath, std::string("verdata.MUL"));
    QCOMPARE(form->State().Files.TileDataPath, std::string("TILEDATA.mul"));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][0].toString().toStdString(), game);

    const std::string written = "art.mul\nArtidx.mul\nTILEDATA.mul\nverdata.MUL\nanimdata.mul\n";
    QCOMPARE(FileExists(kConfigFileName), accept);
    if (accept) QCOMPARE(ReadFileBytes(kConfigFileName), Bytes(written.begin(), written.end()));

    // A Save writes the file as found; no file by the usual name appears beside it.
    ClickCell(9);
    Type(form->naam, "oak door");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QVERIFY(!FileExists("TILEDATA.MUL"));
    FileHandle tiles;
    QVERIFY(tiles.Open("TILEDATA.mul", "rb"));
    ScanTileRecords(tiles.get(), [](std::int32_t n, const TileRecord& record) {
        if (n == 9) QCOMPARE(record.Name(), std::string("oak door"));
    });

    // GO again in the same folder loads it, by fileloc.cfg or by the usual names, and asks nothing.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(dialogs.seenFolder.size(), std::size_t{1});
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(form->TileList().Cell(2, 9), QString("oak door"));
}

void EditorFolderTest::cancelledDialogLeavesTheMessage() {
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(dialogs.seenFolder.size(), std::size_t{1});
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].caption, std::string("ERROR"));
    QCOMPARE(messages.messages[0].text, "config file not found\n" + dir->Folder() + "fileloc.cfg");
    QVERIFY(!form->State().Files.StaticFilesOpen());
}

// The menu command on a folder with its own fileloc.cfg: loaded at once, nothing
// asked, and the tile still selected is shown as the new folder has it.
void EditorFolderTest::menuOpensAFolderWithItsFileloc() {
    Load();
    ClickCell(kPlainTile);
    QCOMPARE(QSize(Picture().Width(), Picture().Height()), QSize(3, 2));
    const std::filesystem::path other = std::filesystem::path(dir->Folder()) / "other";
    std::filesystem::create_directory(other);
    for (const char* name : {"TILEDATA.MUL", "VERDATA.MUL", "fileloc.cfg"}) std::filesystem::copy_file(name, other / name);
    test::ArtFiles art;
    art.Add(kPlainTile, test::SolidArtRecord(7, 7, kBlue));
    WriteFileBytes((other / "ART.MUL").string(), art.art);
    WriteFileBytes((other / "ARTIDX.MUL").string(), art.Index());
    dialogs.folderAnswer = other.string();

    ClickFileMenuItem(form->FileOpenFolderItem);

    QCOMPARE(dialogs.seenFolder.size(), std::size_t{1});
    QCOMPARE(dialogs.seenFolder[0].title, std::string("Open data folder"));
    QCOMPARE(std::filesystem::current_path(), other);
    QVERIFY(messages.messages.empty());
    QVERIFY(form->State().Files.StaticFilesOpen());
    QCOMPARE(QSize(Picture().Width(), Picture().Height()), QSize(7, 7));
}

int RunEditorFolderTests(int argc, char** argv) {
    EditorFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tess

#include "EditorFolderTest.moc"
