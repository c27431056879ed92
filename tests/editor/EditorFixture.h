#pragma once
// The tessarol window driven as a user would: real mouse and key events on the
// offscreen platform, in a scratch folder holding a small data set. Each area of the
// window has its own test class on this fixture.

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

namespace tess {

using test::Bytes;

inline constexpr int kRecords = 40;  // TILEDATA.MUL of the fixture: rows 0 to 39
inline constexpr std::uint16_t kRed = 0x7C00;
inline constexpr std::uint16_t kGreen = 0x03E0;
inline constexpr std::uint16_t kBlue = 0x001F;

// Tiles of the fixture.
inline constexpr int kPlainTile = 1;     // 3 x 2 red in ART.MUL, no patch
inline constexpr int kOtherTile = 2;     // 4 x 4 green, no patch
inline constexpr int kEmptyTile = 3;     // header 0: no picture
inline constexpr int kBrokenTile = 4;    // 251 wide: "No picture defined"
inline constexpr int kPatchedTile = 5;   // 6 x 6 blue in ART.MUL, 5 x 5 red in VERDATA.MUL
inline constexpr int kTile3Only = 7;     // marked through a fileId 3 entry only
inline constexpr int kTallTile = 11;     // the only record with a height: 8 (weight 11, as numbered)
inline constexpr std::uint8_t kTallHeight = 8;

inline std::string Line(const std::string& s) { return s + "\n"; }

inline void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

// Records the animation editor's points, so a test sees every run of the selection.
class RecordingHooks final : public AnimationEditorHooks {
public:
    void LoadAnimations() override { ++loads; }
    void OnTileSelected(std::int32_t row, const QString&) override { selections.push_back(row); }
    bool IsTileAnimated(const QString& number) const override { return number == QLatin1String("2"); }
    void OnVerdataRebuilt() override { ++rebuilds; }
    void OnFormDestroy() override { ++destroys; }

    int loads = 0;
    int rebuilds = 0;
    int destroys = 0;
    std::vector<int> selections;
};


class EditorFixture : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    void WriteDataSet();
    void Load();
    void ClickCell(int row, int column = 1, Qt::MouseButton button = Qt::LeftButton);
    void Type(QLineEdit* edit, const QString& text);
    static void Paste(QLineEdit* edit, const QString& text);
    static void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    bool EditorButtonsEnabled() const;
    Bitmap Picture() { return form->State().Picture; }
    void OpenPopup();
    void ClickItem(const char* name);

    // What WriteDataSet adds to the small data set: more VERDATA.MUL entries after its
    // own two, and a fifth fileloc.cfg line (none when empty).
    std::vector<test::VerdataItem> extraVerdata;
    std::string fifthConfigLine;

    std::unique_ptr<TempDir> dir;
    std::filesystem::path previousDir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    RecordingHooks hooks;
    std::unique_ptr<TForm1> form;
};

// Runs one area's tests; each area's file defines its own.
int RunEditorLoadTests(int argc, char** argv);
int RunEditorPictureTests(int argc, char** argv);
int RunEditorPropertyTests(int argc, char** argv);
int RunEditorPopupTests(int argc, char** argv);
int RunEditorAnimationTests(int argc, char** argv);
int RunEditorDesktopTests(int argc, char** argv);
int RunEditorFolderTests(int argc, char** argv);

}  // namespace tess
