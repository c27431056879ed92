// The open window follows what another program writes: the real tessarol-cli
// changes the demo set under a window loaded on it, and the window shows the files
// as they are now. First the watcher on its own: one report a burst, watches that
// follow a replaced file, silence for the rest of the folder and after Stop.
//
// The tool writes under the open window, which holds VERDATA.MUL and TILEDATA.MUL:
// TILEDATA.MUL records and animation records in place, new versions of VERDATA.MUL
// renamed over the file (over the file a link points to).

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimationEditor.h"
#include "editor/DataFilesWatcher.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/BmpFile.h"
#include "platform/FileOps.h"
#include "programs/tessarol/TessarolForm.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFiles.h"

namespace tess {

namespace fs = std::filesystem;

namespace {

// Long enough for the settle wait and the re-read, with room for a loaded machine.
constexpr int kFollowMs = 1500;

void Append(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

}  // namespace

class DataFilesWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void reportsOnceAndFollowsReplacedFiles();
};

void DataFilesWatcherTest::reportsOnceAndFollowsReplacedFiles() {
    TempDir dir;
    const std::string watched = dir / "VERDATA.MUL";
    Append(watched, "0");
    DataFilesWatcher watcher;
    QSignalSpy changed(&watcher, &DataFilesWatcher::Changed);
    watcher.Watch({watched, ""});
    const auto quiet = [] { QTest::qWait(3 * DataFilesWatcher::kSettleMs); };

    // A burst of in-place writes, heard one by one: one report.
    for (int i = 0; i < 4; ++i) {
        Append(watched, "1");
        QTest::qWait(DataFilesWatcher::kSettleMs / 5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kFollowMs);
    quiet();
    QCOMPARE(changed.count(), 1);

    // Replaced by a rename while held open, as the window holds its files, then written
    // in place: the watch has followed the new file.
    std::ifstream held(watched, std::ios::binary);
    Append(dir / "new", "2");
    fs::rename(dir / "new", watched);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kFollowMs);
    Append(watched, "3");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, kFollowMs);

    // Other files of the folder come and go unreported; removing the file is reported.
    Append(dir / "picture.bmp", "4");
    fs::rename(dir / "picture.bmp", dir / "other.bmp");
    quiet();
    QCOMPARE(changed.count(), 3);
    fs::remove(watched);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, kFollowMs);
    Append(watched, "5");  // and made again
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, kFollowMs);

    watcher.Stop();
    Append(watched, "6");
    quiet();
    QCOMPARE(changed.count(), 5);
}

class EditorWatchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marksAndPictureFollowVerdata_data();
    void marksAndPictureFollowVerdata();
    void namesAndRecordFollowTileData();
    void unsavedEditsAreKept_data();
    void unsavedEditsAreKept();
    void animationTableFollows_data();
    void animationTableFollows();

private:
    // The window on a fresh copy of the demo set, loaded; VERDATA.MUL a link to a
    // file in another folder when `linked`.
    void Open(bool linked = false);
    void Select(int row);
    CliResult Cli(const std::vector<std::string>& args);
    // Runs a writer of VERDATA.MUL of the tool on the window's data set.
    CliResult CliOnVerdata(const std::vector<std::string>& args);
    // tessarol-cli's export of `tile`'s picture as the window shows it from `from`.
    std::vector<std::uint8_t> Exported(int tile, const std::string& from);

    std::unique_ptr<TempDir> pristine;
    std::unique_ptr<TempDir> data;
    std::unique_ptr<TempDir> scratch;
    fs::path previousDir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    std::unique_ptr<TForm1> form;
    AnimationEditor* editor = nullptr;
};

void EditorWatchTest::initTestCase() {
    pristine = std::make_unique<TempDir>();
    scratch = std::make_unique<TempDir>();
    QCOMPARE(Cli({"sample", pristine->Folder()}).code, 0);
}

void EditorWatchTest::init() {
    data = std::make_unique<TempDir>();
    // The pictures are only read: shared. What the tool writes is copied.
    for (const char* name : {"ART.MUL", "ARTIDX.MUL"}) fs::create_symlink(*pristine / name, *data / name);
    for (const char* name : {"TILEDATA.MUL", "VERDATA.MUL", "animdata.mul", "fileloc.cfg"})
        fs::copy_file(*pristine / name, *data / name);
    previousDir = fs::current_path();
    fs::current_path(data->Folder());
    messages.messages.clear();
}

void EditorWatchTest::cleanup() {
    form.reset();
    editor = nullptr;
    fs::current_path(previousDir);
    data.reset();
    // Whatever the window read again, it said nothing.
    QVERIFY(messages.messages.empty());
}

void EditorWatchTest::Open(bool linked) {
    if (linked) {
        fs::create_directory(*data / "real");
        fs::rename(*data / "VERDATA.MUL", *data / "real/VERDATA.MUL");
        fs::create_symlink("real/VERDATA.MUL", *data / "VERDATA.MUL");
    }
    form = std::make_unique<TForm1>(TessarolForm(), messages, dialogs, SystemFileOps(), clipboard);
    auto owned = std::make_unique<AnimationEditor>(*form);
    editor = owned.get();
    form->InstallAnimationEditor(std::move(owned));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QVERIFY(form->State().Files.StaticFilesOpen());
}

void EditorWatchTest::Select(int row) {
    const QModelIndex index = form->TileList().index(row, 1);
    form->StringGrid1->scrollTo(index);
    QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, form->StringGrid1->visualRect(index).center());
    QCOMPARE(form->State().SelectedTile, row);
}

CliResult EditorWatchTest::Cli(const std::vector<std::string>& args) {
    return RunCli(data ? data->Folder() : scratch->Folder(), args, *scratch);
}

CliResult EditorWatchTest::CliOnVerdata(const std::vector<std::string>& args) {
    const CliResult r = Cli(args);
    if (r.code != 0) qWarning("%s", r.err.c_str());
    return r;
}

std::vector<std::uint8_t> EditorWatchTest::Exported(int tile, const std::string& from) {
    const std::string out = *scratch / "exported.bmp";
    const CliResult r = Cli({"art", "export", std::to_string(tile), out, "--from", from, "--format", "bmp"});
    if (r.code != 0) qWarning("%s", r.err.c_str());
    return ReadFileBytes(out);
}

// ---- VERDATA.MUL: the marks, and the selected tile's picture ----

void EditorWatchTest::marksAndPictureFollowVerdata_data() {
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("tile");
    QTest::addColumn<bool>("patch");  // else the tile's patch is taken out

    // The tool builds a new VERDATA.MUL and renames it over the old one; through a
    // link, in the folder of the file the link points to.
    QTest::newRow("patched") << false << 100 << true;
    QTest::newRow("patched through a link") << true << 100 << true;
    QTest::newRow("patch taken out") << false << 2000 << false;
}

void EditorWatchTest::marksAndPictureFollowVerdata() {
    QFETCH(bool, linked);
    QFETCH(int, tile);
    QFETCH(bool, patch);
    Open(linked);
    QVERIFY(form->CheckDefault->isChecked());
    Select(tile);
    QCOMPARE(form->TileList().IsMarked(tile), !patch);
    const std::string bitmap = *scratch / "patch.bmp";
    QCOMPARE(Cli({"art", "export", "2000", bitmap, "--from", "verdata"}).code, 0);

    const CliResult r = patch ? CliOnVerdata({"art", "patch", std::to_string(tile), bitmap})
                              : CliOnVerdata({"verdata", "revert", std::to_string(tile)});
    QVERIFY2(r.code == 0, r.err.c_str());
    QTRY_COMPARE_WITH_TIMEOUT(form->TileList().IsMarked(tile), patch, kFollowMs);
    QCOMPARE(form->TileList().Cell(0, tile), patch ? QStringLiteral("*") : QString());
    // Shown again as a selection shows it now: the new patch ("Default to Verdata"),
    // or the art once the patch is gone and "Show Verdata" with it.
    QCOMPARE(BmpFileBytes(form->State().Picture), Exported(tile, patch ? "verdata" : "art"));
    QCOMPARE(form->CheckBox1->isEnabled(), patch);
    QCOMPARE(form->CheckBox1->isChecked(), patch);
    // The other marks are read again too, and stay.
    QVERIFY(form->TileList().IsMarked(4700));
}

// ---- TILEDATA.MUL: the names, and the property editor ----

void EditorWatchTest::namesAndRecordFollowTileData() {
    Open();
    Select(100);
    QCOMPARE(form->naam->text(), QStringLiteral("dark sand"));
    // Two records written in place one after the other: the selected one and another.
    QCOMPARE(Cli({"tile", "100", "--set", "name=wet sand", "weight=7"}).code, 0);
    QCOMPARE(Cli({"tile", "101", "--set", "name=caf\u00e9 sand"}).code, 0);

    QTRY_COMPARE_WITH_TIMEOUT(form->TileList().Cell(2, 100), QStringLiteral("wet sand"), kFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(form->TileList().Cell(2, 101), QString::fromUtf8("caf\u00e9 sand"), kFollowMs);
    QCOMPARE(form->naam->text(), QStringLiteral("wet sand"));
    QCOMPARE(form->gewicht->text(), QStringLiteral("7"));
    QVERIFY(!form->BitBtn1->isEnabled());
}

void EditorWatchTest::unsavedEditsAreKept_data() {
    QTest::addColumn<QString>("written");  // by the other program, into the selected record
    QTest::addColumn<bool>("stillEdited");

    QTest::newRow("another field") << "name=wet sand" << true;
    // The file now holds what was typed: nothing is left to save.
    QTest::newRow("the typed value") << "weight=42" << false;
}

void EditorWatchTest::unsavedEditsAreKept() {
    QFETCH(QString, written);
    QFETCH(bool, stillEdited);
    Open();
    Select(100);
    form->gewicht->setFocus();
    form->gewicht->selectAll();
    QTest::keyClicks(form->gewicht, QStringLiteral("42"));
    QVERIFY(form->BitBtn1->isEnabled());

    QCOMPARE(Cli({"tile", "100", "--set", written.toStdString()}).code, 0);
    QTRY_COMPARE_WITH_TIMEOUT(form->BitBtn1->isEnabled(), stillEdited, kFollowMs);
    if (stillEdited) QTRY_COMPARE_WITH_TIMEOUT(form->TileList().Cell(2, 100), QStringLiteral("wet sand"), kFollowMs);
    // The fields stay as the user left them, the file's new name included.
    QCOMPARE(form->naam->text(), QStringLiteral("dark sand"));
    QCOMPARE(form->gewicht->text(), QStringLiteral("42"));
    QVERIFY(form->gewicht->hasFocus());
    if (!stillEdited) return;

    // Save writes what the window shows.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    const CliResult saved = Cli({"tile", "100"});
    QVERIFY2(saved.out.find("\"name\":\"dark sand\"") != std::string::npos, saved.out.c_str());
    QVERIFY2(saved.out.find("\"weight\":42") != std::string::npos, saved.out.c_str());
    QCOMPARE(form->TileList().Cell(2, 100), QStringLiteral("dark sand"));
}

// ---- animdata.mul and VERDATA.MUL's animation entries ----

void EditorWatchTest::animationTableFollows_data() {
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("way");

    // Block 2025 (the windmill's) has a patched copy in VERDATA.MUL: its 68 bytes
    // are written in place. Block 12 has none: VERDATA.MUL is rebuilt with a new entry.
    QTest::newRow("in place") << 16203 << "in place";
    QTest::newRow("rebuilt") << 100 << "rebuild";
}

void EditorWatchTest::animationTableFollows() {
    QFETCH(int, tile);
    QFETCH(QString, way);
    Open();
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    Select(tile);
    const QString number = QString::number(tile);
    QVERIFY(!editor->IsTileAnimated(number));
    QVERIFY(!editor->lAnim->isEnabled());

    const CliResult r = CliOnVerdata({"anim", std::to_string(tile), "--set", "count=2", "delay=7", "--new"});
    QVERIFY2(r.code == 0, r.err.c_str());
    QVERIFY2(r.out.find("\"way\":\"" + way.toStdString() + "\"") != std::string::npos, r.out.c_str());

    // The row turns yellow and lAnim loads what was written.
    QTRY_VERIFY_WITH_TIMEOUT(editor->IsTileAnimated(number), kFollowMs);
    QVERIFY(editor->lAnim->isEnabled());
    QTest::mouseClick(editor->lAnim, Qt::LeftButton);
    QCOMPARE(editor->animcount->text(), QStringLiteral("2"));
    QCOMPARE(editor->delay->text(), QStringLiteral("7"));
    // The animations read before are still there.
    QVERIFY(editor->IsTileAnimated(QStringLiteral("16201")));
}

}  // namespace tess

// Both classes in turn; -classes names them, and a class's name as the first argument
// runs that class alone with QTest's own arguments after it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tess::DataFilesWatcherTest watcher;
    tess::EditorWatchTest window;
    const std::pair<const char*, QObject*> classes[] = {{"DataFilesWatcherTest", &watcher}, {"EditorWatchTest", &window}};
    if (argc >= 2 && std::strcmp(argv[1], "-classes") == 0) {
        for (const auto& [name, test] : classes) std::printf("%s\n", name);
        return 0;
    }
    if (argc >= 2 && argv[1][0] != '-') {
        for (const auto& [name, test] : classes) {
            if (std::strcmp(argv[1], name) != 0) continue;
            argv[1] = argv[0];
            return QTest::qExec(test, argc - 1, argv + 1) == 0 ? 0 : 1;
        }
        std::fprintf(stderr, "editor_watch_tests: no test class named %s\n", argv[1]);
        return 2;
    }
    int failures = 0;
    for (const auto& [name, test] : classes) failures += QTest::qExec(test, argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "EditorWatchTest.moc"
