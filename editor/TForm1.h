#pragma once
// The main window of both editors, built from a program's form description:
// the load, the tile list with goto and selection, the picture box with its popup
// menu of picture and patch commands, and the tile property editor. Handlers carry
// the names of the form's events.

#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "datafiles/ProgramState.h"
#include "datafiles/TilePicture.h"
#include "editor/FormBuilder.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace tess {

class AnimationEditorHooks;
class Clipboard;
class DataFilesWatcher;
class Dialogs;
class FileOps;
class Messages;
class PictureBox;
class TileGrid;
class TileListModel;
struct TileRecord;

// Where a window whose outer frame is wanted at `frame` stands inside `available`:
// at its wanted place where the whole frame fits, else moved just enough to fit; a
// frame larger than the area keeps its top-left corner in the area.
QPoint FitWindowInto(const QRect& frame, const QRect& available);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The seams are lent by the program (or a test) and must outlive the window.
    TForm1(const FormDescription& form, Messages& messages, Dialogs& dialogs, FileOps& fileOps,
           Clipboard& clipboard, QWidget* parent = nullptr);
    ~TForm1() override;  // runs FormDestroy

    ProgramState& State() { return state_; }
    Messages& MessageSeam() { return messages_; }
    Dialogs& DialogSeam() { return dialogs_; }
    FileOps& FileOpsSeam() { return fileOps_; }
    Clipboard& ClipboardSeam() { return clipboard_; }
    TileListModel& TileList();
    const FormControls& Controls() const { return controls_; }

    // Installs the program's animation editor, owned by the window until it is
    // destroyed (after FormDestroy, before the controls go).
    void InstallAnimationEditor(std::unique_ptr<AnimationEditorHooks> editor);
    // Lends the window an animation editor that outlives it; null leaves it out.
    void SetAnimationHooks(AnimationEditorHooks* hooks);
    // To be called after anything that may have rebuilt VERDATA.MUL: the popup's
    // patch commands call it, and so must the animation patch.
    void VerdataRebuilt();

    // Shows state.Picture again after anything changed it.
    void PictureChanged();
    // The "*" of a patched tile, for the load and the writers that re-read VERDATA.MUL's index.
    void MarkTile(std::int32_t row);
    // Run a moment after another program (or this window) changed VERDATA.MUL,
    // TILEDATA.MUL or animdata.mul: reads the marks, the names, the animation table and
    // the selected tile again from the files as they are now. Edits not yet saved in the
    // property editor stay as typed.
    void DataFilesChanged();

    // Event handlers.
    void FormCreate();
    void FormDestroy();
    void SpeedButton1Click();   // the load; without fileloc.cfg it offers the folder dialog first
    void Button1Click();        // the animation loader
    void FileSaveAs();
    void FileExit();
    void Edit1KeyDown();        // Enter in the goto field
    void StringGrid1MouseDown(const QPoint& pos);
    void StringGrid1DblClick(); // the selection
    void CheckBox1Click();
    void FillTileRow(std::int32_t n, const TileRecord& record);
    void LoadTile(std::int32_t n);
    void CheckTileChange();
    // The range check of the numeric edits (all, or `only`): an entry that is not an
    // integer, or is above its field's limit, goes back to the loaded value as a whole.
    // Run when an entry is finished (Return, the focus leaving it) and by Save; false
    // when it set an entry back.
    bool CheckTileRanges(const QObject* only = nullptr);
    void BitBtn1Click();        // Save
    void BitBtn2Click();        // Cancel
    void Checkvdest();
    // The popup menu of the picture box.
    void PopupMenu1Popup();     // sets the items' enabled states before it opens
    void SaveasDAT1Click();
    void OpenPicture();
    void patchtoVERDATA1Click();
    void patchandkeepDAT1Click();
    void Pastebitmap1Click();
    void c1Click();

    // The data folder. Opening one makes it the working directory, where every path of
    // fileloc.cfg is relative to, and loads it. A folder without fileloc.cfg that holds
    // the data files is read by their usual names, and the user is asked whether to write
    // a fileloc.cfg that names them. True when the static files were opened.
    bool OpenDataFolder(const std::string& folder);
    // Makes `folder` the working directory for the next load, without loading; false,
    // with the message that says why, when it cannot be entered.
    bool EnterDataFolder(const std::string& folder);
    void OpenDataFolderClick();  // File > Open data folder...

    QPoint LastPressPoint;

    // Controls of the form (owned by the window).
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TileGrid* StringGrid1 = nullptr;
    PictureBox* Image1 = nullptr;
    QCheckBox* CheckDefault = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* naam = nullptr;
    QLineEdit* gewicht = nullptr;
    QLineEdit* hoogte = nullptr;
    QLineEdit* laag = nullptr;
    QLineEdit* gump = nullptr;
    QLineEdit* klasse = nullptr;
    QLineEdit* kleur = nullptr;
    QLineEdit* vdest = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    std::array<QCheckBox*, 32> FlagBoxes{};  // by flag bit: [0] CheckBox2 ... [31] CheckBox10
    QMenu* FileMenu = nullptr;
    QAction* FileOpenItem = nullptr;
    QAction* FileOpenFolderItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* FileExitItem = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Savebitmap1 = nullptr;
    QAction* SaveasDAT1 = nullptr;
    QAction* openBMP1 = nullptr;
    QAction* patchtoVERDATA1 = nullptr;
    QAction* patchandkeepDAT1 = nullptr;
    QAction* Pastebitmap1 = nullptr;
    QAction* c1 = nullptr;  // null where the form has no "copy to clipboard"

signals:
    // After a load that opened the static files, with the folder loaded (absolute).
    void DataFolderLoaded(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void LoadDataSet();
    // GO without fileloc.cfg: the folder dialog, and the folder chosen opened. False when
    // there is a fileloc.cfg (or a set by usual names) or the dialog was cancelled.
    bool OfferDataFolderInstead();
    void OfferConfigFile();
    void FindControls();
    void ConnectHandlers();
    void ConnectPopupMenu();
    PictureOutcome ShowSelectedPicture(std::int32_t row);
    // The destination tile that vdest names, if any.
    std::optional<std::int32_t> Destination() const;
    void DrawNoPictureText();
    void SetEditorButtons(bool enabled);
    std::uint32_t FlagsFromBoxes() const;
    // Whether the property editor's fields differ from LoadedTile (class and hue aside).
    bool TileEdited() const;
    // The numeric edits the range check covers (class and hue only where the form edits them).
    bool IsRangeChecked(const QObject* edit) const;
    // A key or focus event that finishes the entry in a numeric edit.
    bool EntryFinished(const QEvent* event) const;
    // Watching the data files for writes by other programs; re-armed after every load.
    void WatchDataFiles();
    void ReadTileNamesAgain();
    void ReadMarksAgain();
    void ShowSelectedTileAgain(bool wasMarked);
    void ReadTileRecordAgain();

    const FormDescription& form_;
    Messages& messages_;
    Dialogs& dialogs_;
    FileOps& fileOps_;
    Clipboard& clipboard_;
    ProgramState state_;
    FormControls controls_;
    std::unique_ptr<AnimationEditorHooks> ownedAnimation_;
    AnimationEditorHooks* animation_ = nullptr;
    QWidget* gridViewport_ = nullptr;  // watched for mouse presses
    DataFilesWatcher* watcher_ = nullptr;  // owned by the window
    // Set by the first selection: the property editor and the picture show a tile.
    bool tileSelected_ = false;
    // Where the picture box's picture of the selected tile was read from; nothing while
    // it shows something else (a bitmap opened or pasted, the blank picture).
    std::optional<PictureSource> shownSource_;
    bool destroyed_ = false;
    // Set by a move of the current cell during the mouse press being handled, so a
    // press on the cell that is already current is told apart.
    bool currentMovedDuringPress_ = false;
};

}  // namespace tess
