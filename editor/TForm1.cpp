#include "editor/TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "artexchange/PictureCommands.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/ConfigFile.h"
#include "datafiles/DataLoad.h"
#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"
#include "datafiles/TilePicture.h"
#include "datafiles/Verdata.h"
#include "editor/AnimationEditorHooks.h"
#include "editor/DataFilesWatcher.h"
#include "editor/PictureBox.h"
#include "editor/TileList.h"
#include "patching/PatchCommands.h"
#include "patching/VerdataMaintenance.h"
#include "platform/AtomicFile.h"
#include "platform/Clipboard.h"
#include "platform/CodePage1252.h"
#include "platform/Dialogs.h"
#include "platform/FileHandle.h"
#include "platform/Messages.h"
#include "platform/ParseInt.h"
#include "platform/QtBitmap.h"

namespace tess {

namespace {

// The outer size of the form includes a standard window frame: 4-pixel borders and a 30-pixel caption.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 34;

// The flag check boxes are numbered apart from the bit order: bits 0-7 are
// CheckBox2-9, bits 8-30 CheckBox11-33, and bit 31 is CheckBox10.
int FlagBoxNumber(int bit) { return bit < 8 ? bit + 2 : bit < 31 ? bit + 3 : 10; }

std::int32_t ParsedOr(const QLineEdit* edit, std::int32_t fallback) {
    return ParseInteger(edit->text().toStdString()).value_or(fallback);
}

// A record's name as the name edit shows it: its bytes read in the Windows-1252 code page.
QString NameOf(const TileRecord& record) { return QString::fromStdString(record.NameText()); }

// The code page bytes of a name, or nothing when it holds a character the code page
// cannot hold. Every character of the code page is a single UTF-16 unit.
std::optional<std::string> NameBytes(const QString& text) {
    std::string bytes;
    for (const QChar c : text) {
        const auto byte = UnicodeToCodePage1252(c.unicode());
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

// The screen area the form's wanted frame is placed into: the available area of the
// screen under its top-left corner, else of the primary screen.
std::optional<QRect> AvailableAreaAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry();
}

}  // namespace

QPoint FitWindowInto(const QRect& frame, const QRect& available) {
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        const int overshoot = start + length - (areaStart + areaLength);
        if (overshoot > 0) start -= overshoot;
        return std::max(start, areaStart);
    };
    return {fit(frame.left(), frame.width(), available.left(), available.width()),
            fit(frame.top(), frame.height(), available.top(), available.height())};
}

TForm1::TForm1(const FormDescription& form, Messages& messages, Dialogs& dialogs, FileOps& fileOps,
               Clipboard& clipboard, QWidget* parent)
    : QMainWindow(parent),
      form_(form),
      messages_(messages),
      dialogs_(dialogs),
      fileOps_(fileOps),
      clipboard_(clipboard),
      state_(messages, form.behaviour.decodeRules) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(form.caption));
    setFont(FormFont());
    BuildMenu();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    controls_ = BuildControls(client, form);
    PopupMenu1 = BuildPopupMenu(this, form);
    FindControls();
    const QRect wanted(form.left, form.top, form.outerWidth, form.outerHeight);
    const std::optional<QRect> area = AvailableAreaAt(wanted.topLeft());
    move(area ? FitWindowInto(wanted, *area) : wanted.topLeft());
    resize(form.outerWidth - kFrameWidth, form.outerHeight - kFrameHeight);
    ConnectHandlers();
    watcher_ = new DataFilesWatcher(this);
    connect(watcher_, &DataFilesWatcher::Changed, this, &TForm1::DataFilesChanged);
    FormCreate();
    StringGrid1->setFocus();
}

TForm1::~TForm1() {
    FormDestroy();
    SetAnimationHooks(nullptr);
    ownedAnimation_.reset();
    Edit1->removeEventFilter(this);
    for (QLineEdit* edit : {gewicht, hoogte, laag, gump, klasse, kleur}) edit->removeEventFilter(this);
    gridViewport_->removeEventFilter(this);
    // The controls go while the state they report to is still alive.
    delete takeCentralWidget();
}

TileListModel& TForm1::TileList() { return StringGrid1->Model(); }

void TForm1::InstallAnimationEditor(std::unique_ptr<AnimationEditorHooks> editor) {
    SetAnimationHooks(editor.get());
    ownedAnimation_ = std::move(editor);
}

void TForm1::SetAnimationHooks(AnimationEditorHooks* hooks) {
    animation_ = hooks;
    if (hooks)
        StringGrid1->Delegate().SetRowHighlighted([hooks](const QString& number) { return hooks->IsTileAnimated(number); });
    else
        StringGrid1->Delegate().SetRowHighlighted({});
    StringGrid1->viewport()->update();
}

void TForm1::BuildMenu() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("File1"));
    const auto item = [this](const char* name, const QString& caption, const QString& hint) {
        QAction* action = FileMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(hint);
        return action;
    };
    FileOpenItem = item("FileOpenItem", QStringLiteral("&Open..."), QStringLiteral("Open an existing file"));
    FileOpenFolderItem = item("FileOpenFolderItem", QStringLiteral("Open data &folder..."),
                              QStringLiteral("Open the folder that holds the data files"));
    FileSaveAsItem = item("FileSaveAsItem", QStringLiteral("Save &As..."), QStringLiteral("Save current file under a new name"));
    FileMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    FileExitItem = item("FileExitItem", QStringLiteral("E&xit"), QStringLiteral("Exit this application"));
}

void TForm1::FindControls() {
    SpeedButton1 = controls_.Find<QToolButton>("SpeedButton1");
    SpeedButton2 = controls_.Find<QToolButton>("SpeedButton2");
    Edit1 = controls_.Find<QLineEdit>("Edit1");
    StringGrid1 = controls_.Find<TileGrid>("StringGrid1");
    Image1 = controls_.Find<PictureBox>("Image1");
    CheckDefault = controls_.Find<QCheckBox>("CheckDefault");
    CheckBox1 = controls_.Find<QCheckBox>("CheckBox1");
    naam = controls_.Find<QLineEdit>("naam");
    gewicht = controls_.Find<QLineEdit>("gewicht");
    hoogte = controls_.Find<QLineEdit>("hoogte");
    laag = controls_.Find<QLineEdit>("laag");
    gump = controls_.Find<QLineEdit>("gump");
    klasse = controls_.Find<QLineEdit>("klasse");
    kleur = controls_.Find<QLineEdit>("kleur");
    vdest = controls_.Find<QLineEdit>("vdest");
    BitBtn1 = controls_.Find<QPushButton>("BitBtn1");
    BitBtn2 = controls_.Find<QPushButton>("BitBtn2");
    BitBtn3 = controls_.Find<QPushButton>("BitBtn3");
    for (int bit = 0; bit < 32; ++bit)
        FlagBoxes[static_cast<std::size_t>(bit)] =
            controls_.Find<QCheckBox>(QStringLiteral("CheckBox%1").arg(FlagBoxNumber(bit)).toLatin1().constData());
    const auto item = [this](const char* name) { return PopupMenu1->findChild<QAction*>(QString::fromLatin1(name)); };
    Savebitmap1 = item("Savebitmap1");
    SaveasDAT1 = item("SaveasDAT1");
    openBMP1 = item("openBMP1");
    patchtoVERDATA1 = item("patchtoVERDATA1");
    patchandkeepDAT1 = item("patchandkeepDAT1");
    Pastebitmap1 = item("Pastebitmap1");
    c1 = item("c1");
}

void TForm1::ConnectHandlers() {
    const FormBehaviour& behaviour = form_.behaviour;
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this,
            behaviour.speedButton2 == SpeedButton2Action::LoadAnimations ? &TForm1::Button1Click : &TForm1::FileExit);
    connect(FileOpenItem, &QAction::triggered, this, &TForm1::SpeedButton1Click);
    connect(FileOpenFolderItem, &QAction::triggered, this, &TForm1::OpenDataFolderClick);
    connect(FileSaveAsItem, &QAction::triggered, this, &TForm1::FileSaveAs);
    connect(FileExitItem, &QAction::triggered, this, &TForm1::FileExit);

    Edit1->installEventFilter(this);
    gridViewport_ = StringGrid1->viewport();
    gridViewport_->installEventFilter(this);
    if (behaviour.selection == TileSelection::OnEveryMove) {
        // The grid's click: every move of the current cell, and a press on the cell that is already current.
        connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            currentMovedDuringPress_ = true;
            StringGrid1DblClick();
        });
        connect(StringGrid1, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
            if (!currentMovedDuringPress_ && index == StringGrid1->currentIndex()) StringGrid1DblClick();
        });
    }
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, &TForm1::StringGrid1DblClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);

    connect(naam, &QLineEdit::textChanged, this, &TForm1::CheckTileChange);
    for (QLineEdit* edit : {gewicht, hoogte, laag, gump, klasse, kleur}) {
        if (!IsRangeChecked(edit)) continue;  // class and hue only where the form edits them
        connect(edit, &QLineEdit::textChanged, this, &TForm1::CheckTileChange);
        edit->installEventFilter(this);  // Return and the focus leaving finish an entry
    }
    for (QCheckBox* box : FlagBoxes) connect(box, &QCheckBox::toggled, this, &TForm1::CheckTileChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    // BitBtn3 "Save to" only follows the other two; it has no action.
    connect(vdest, &QLineEdit::textChanged, this, &TForm1::Checkvdest);

    // BitBtn2 is the form's cancel button: Esc presses it while it is enabled.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (BitBtn2->isEnabled()) BitBtn2->click();
    });
    ConnectPopupMenu();
}

void TForm1::ConnectPopupMenu() {
    connect(Image1, &PictureBox::contextMenuRequested, PopupMenu1, [this](const QPoint& globalPos) {
        PopupMenu1->popup(globalPos);
    });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    const std::pair<QAction*, void (TForm1::*)()> handlers[] = {
        {Savebitmap1, &TForm1::FileSaveAs},
        {SaveasDAT1, &TForm1::SaveasDAT1Click},
        {openBMP1, &TForm1::OpenPicture},
        {patchtoVERDATA1, &TForm1::patchtoVERDATA1Click},
        {patchandkeepDAT1, &TForm1::patchandkeepDAT1Click},
        {Pastebitmap1, &TForm1::Pastebitmap1Click},
        {c1, &TForm1::c1Click},
    };
    for (const auto& [action, handler] : handlers)
        if (action) connect(action, &QAction::triggered, this, handler);
}

bool TForm1::EntryFinished(const QEvent* event) const {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (event->type() != QEvent::FocusOut) return false;
    // The focus taken by another window or a popup comes back; the entry goes on.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    // Save checks every entry itself and saves nothing when one is refused; Cancel
    // loads the record again. Neither should see a set-back happen under the press.
    const QWidget* next = QApplication::focusWidget();
    return next != BitBtn1 && next != BitBtn2 && next != BitBtn3;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) Edit1KeyDown();
    } else if (IsRangeChecked(watched) && EntryFinished(event)) {
        CheckTileRanges(watched);
    } else if (watched == gridViewport_ &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        if (event->type() == QEvent::MouseButtonPress) currentMovedDuringPress_ = false;
        StringGrid1MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    state_.Picture = Bitmap::Blank();
    PictureChanged();
    StringGrid1->setColumnWidth(0, 10);
    StringGrid1->setColumnWidth(1, 40);
    StringGrid1->setColumnWidth(2, 95);
    state_.DrawToFrameBitmap = false;
}

void TForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    watcher_->Stop();
    state_.Files.CloseAll();
    if (animation_) animation_->OnFormDestroy();
}

void TForm1::SpeedButton1Click() {
    if (OfferDataFolderInstead()) return;
    LoadDataSet();
}

void TForm1::LoadDataSet() {
    TileListModel& list = TileList();
    list.BeginBulkUpdate();
    const LoadSinks sinks{
        [this](std::int32_t n, const TileRecord& record) { FillTileRow(n, record); },
        [this](std::int32_t row) { MarkTile(row); },
    };
    LoadDataFiles(state_, sinks);
    list.EndBulkUpdate();
    WatchDataFiles();
    if (state_.Files.StaticFilesOpen()) emit DataFolderLoaded(QDir::currentPath());
}

void TForm1::Button1Click() {
    if (!animation_) return;
    animation_->LoadAnimations();
    StringGrid1->viewport()->update();
    WatchDataFiles();  // animdata.mul too, once loaded
}

void TForm1::FileSaveAs() { tess::FileSaveAs(state_, dialogs_); }

void TForm1::FileExit() { close(); }

void TForm1::FillTileRow(std::int32_t n, const TileRecord& record) { TileList().FillRow(n, record.Name()); }

void TForm1::MarkTile(std::int32_t row) { TileList().Mark(row); }

void TForm1::StringGrid1MouseDown(const QPoint& pos) { LastPressPoint = pos; }

void TForm1::Edit1KeyDown() {
    const std::int32_t n = std::max(ParsedOr(Edit1, 0), 0);
    // Column first, then row: each is a move of the current cell of its own.
    StringGrid1->MoveCurrent(0, StringGrid1->CurrentRow());
    if (n > kLastTileRow) {
        messages_.ShowPlatformError("Grid index out of range");
        return;
    }
    StringGrid1->MoveCurrent(0, n);
}

void TForm1::StringGrid1DblClick() {
    if (!state_.Files.StaticFilesOpen()) return;
    const FormBehaviour& behaviour = form_.behaviour;
    std::int32_t row = StringGrid1->CurrentRow();
    if (behaviour.selection == TileSelection::OnDoubleClickAtPress) {
        const QModelIndex pressed = StringGrid1->indexAt(LastPressPoint);
        if (!pressed.isValid()) return;
        row = pressed.row();
    }
    state_.SelectedTile = row;
    tileSelected_ = true;
    if (behaviour.selectionFillsDestination) vdest->setText(QString::number(row));
    LoadTile(row);
    if (animation_) animation_->OnTileSelected(row, TileList().Cell(1, row));
    if (ShowSelectedPicture(row).kind == PictureOutcome::Kind::NoPictureDefined) {
        ResetPicture(state_);
        DrawNoPictureText();
    }
    PictureChanged();
}

PictureOutcome TForm1::ShowSelectedPicture(std::int32_t row) {
    const bool marked = TileList().IsMarked(row);
    const PictureSource source = SelectionSource(marked, CheckDefault->isChecked());
    // Changing CheckBox1 here runs CheckBox1Click as well; the picture is then drawn again below.
    CheckBox1->setEnabled(marked);
    if (!marked) CheckBox1->setChecked(false);
    else if (source == PictureSource::Patched) CheckBox1->setChecked(true);
    shownSource_ = source;
    return ShowTilePicture(state_, row, source);
}

void TForm1::DrawNoPictureText() {
    QImage image = ToQImage(state_.Picture);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(FormFont());
        painter.drawText(QRect(10, 10, image.width() - 10, image.height() - 10),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("No picture defined"));
    }
    state_.Picture = FromQImage(image);
}

void TForm1::CheckBox1Click() {
    shownSource_ = CheckBox1->isChecked() ? PictureSource::Patched : PictureSource::Art;
    ShowTilePicture(state_, state_.SelectedTile, *shownSource_);
    PictureChanged();
}

void TForm1::PictureChanged() { Image1->SetPicture(state_.Picture); }

void TForm1::LoadTile(std::int32_t n) {
    if (!state_.Files.TileData.IsOpen()) return;
    // A tile without a record leaves CurrentTile as it was; Save refuses such a tile.
    ReadCurrentTile(state_, n);
    const TileRecord& tile = state_.CurrentTile;
    const bool classAndHue = form_.behaviour.editsClassAndHue;
    naam->setText(NameOf(tile));
    gewicht->setText(QString::number(tile.weight));
    laag->setText(QString::number(tile.layer));
    hoogte->setText(QString::number(tile.height));
    gump->setText(QString::number(tile.gump));
    klasse->setText(QString::number(classAndHue ? tile.tileClass : 0));
    kleur->setText(QString::number(classAndHue ? tile.hue : 0));
    for (int bit = 0; bit < 32; ++bit) FlagBoxes[static_cast<std::size_t>(bit)]->setChecked(((tile.flags >> bit) & 1u) != 0);
    state_.LoadedTile = state_.CurrentTile;
    SetEditorButtons(false);
}

void TForm1::CheckTileChange() {
    if (!state_.Files.TileData.IsOpen()) return;
    // Each setText below runs this check again, nested; the outer run ends last and decides the buttons.
    if (naam->text().size() > kTileNameLength) naam->setText(naam->text().left(kTileNameLength));
    // A name the code page cannot hold is set back like any entry the record cannot take.
    if (!NameBytes(naam->text())) naam->setText(NameOf(state_.LoadedTile));
    // The numbers are checked once their entry is finished (CheckTileRanges); meanwhile a
    // text that is not a number of the field counts as a change.
    SetEditorButtons(false);
    if (TileEdited()) SetEditorButtons(true);
}

bool TForm1::IsRangeChecked(const QObject* edit) const {
    if (edit == gewicht || edit == hoogte || edit == gump || edit == laag) return true;
    return form_.behaviour.editsClassAndHue && (edit == klasse || edit == kleur);
}

bool TForm1::CheckTileRanges(const QObject* only) {
    if (!state_.Files.TileData.IsOpen()) return true;
    const TileRecord& loaded = state_.LoadedTile;
    struct RangeCheck {
        QLineEdit* edit;
        std::int32_t limit;
        int loadedValue;
    };
    const RangeCheck checks[] = {{gewicht, kMaxByteField, loaded.weight}, {hoogte, kMaxByteField, loaded.height},
                                 {gump, kMaxGump, loaded.gump},           {laag, kMaxByteField, loaded.layer},
                                 {kleur, kMaxByteField, loaded.hue},      {klasse, kMaxByteField, loaded.tileClass}};
    bool accepted = true;
    for (const RangeCheck& c : checks) {
        if (!IsRangeChecked(c.edit) || (only && c.edit != only)) continue;
        // Only the upper end is guarded: a negative number stays and is saved as its low bits.
        if (ParsedOr(c.edit, c.limit + 1) <= c.limit) continue;
        c.edit->setText(QString::number(c.loadedValue));
        accepted = false;
    }
    return accepted;
}

bool TForm1::TileEdited() const {
    // Class and hue take no part in the comparison.
    const TileRecord& loaded = state_.LoadedTile;
    return naam->text() != NameOf(loaded) || ParsedOr(gewicht, -1) != loaded.weight ||
           ParsedOr(hoogte, -1) != loaded.height || ParsedOr(gump, -1) != loaded.gump ||
           ParsedOr(laag, -1) != loaded.layer || FlagsFromBoxes() != loaded.flags;
}

std::uint32_t TForm1::FlagsFromBoxes() const {
    std::uint32_t flags = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (FlagBoxes[static_cast<std::size_t>(bit)]->isChecked()) flags |= 1u << bit;
    return flags;
}

void TForm1::SetEditorButtons(bool enabled) {
    // A focused button that disables itself would pass the focus on along the tab
    // order, into vdest; the focus goes back to the tile list instead.
    const bool hadFocus = BitBtn1->hasFocus() || BitBtn2->hasFocus() || BitBtn3->hasFocus();
    BitBtn1->setEnabled(enabled);
    BitBtn2->setEnabled(enabled);
    BitBtn3->setEnabled(enabled);
    if (!enabled && hadFocus) StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtn1Click() {
    // Saved is what the edits show: an entry not yet checked is checked now, and one
    // that is refused (set back to the loaded value) stops the save.
    if (!CheckTileRanges()) return;
    const TileRecord& loaded = state_.LoadedTile;
    TileRecord record = loaded;  // the bytes the editor does not edit, class and hue among them
    record.flags = FlagsFromBoxes();
    // After the range check these hold integers; anything else keeps the loaded value.
    record.weight = static_cast<std::uint8_t>(ParsedOr(gewicht, loaded.weight));
    record.layer = static_cast<std::uint8_t>(ParsedOr(laag, loaded.layer));
    record.height = static_cast<std::uint8_t>(ParsedOr(hoogte, loaded.height));
    record.gump = static_cast<std::uint16_t>(ParsedOr(gump, loaded.gump));
    // Stored in the code page; a name it cannot hold (only possible while the change check
    // had no file to check against) keeps the loaded one rather than become "?".
    if (const auto name = NameBytes(naam->text().left(kTileNameLength))) record.SetName(*name);
    if (WriteTileRecord(state_, state_.SelectedTile, record) != TileWriteResult::Written) return;
    TileList().SetName(state_.SelectedTile, record.Name());
    // The saved record is what the file now holds: later checks compare against it.
    state_.LoadedTile = record;
    SetEditorButtons(false);
}

void TForm1::BitBtn2Click() { LoadTile(state_.SelectedTile); }

void TForm1::Checkvdest() {
    // Empty, or a tile number from 0 to 16384 (emptying an empty field changes nothing).
    if (!Destination()) vdest->setText(QString());
}

std::optional<std::int32_t> TForm1::Destination() const { return DestinationTile(vdest->text().toStdString()); }

// ---- the popup menu of the picture box ----

void TForm1::PopupMenu1Popup() {
    const PopupItemStates states = PopupItemStatesFor(state_.Picture, clipboard_.HasBitmap());
    // "open .BMP" keeps the state the form gave it.
    const std::pair<QAction*, bool> items[] = {
        {Savebitmap1, states.saveBitmap},
        {SaveasDAT1, states.saveDat},
        {patchtoVERDATA1, states.patchToVerdata},
        {patchandkeepDAT1, states.saveDatAndPatch},
        {Pastebitmap1, states.pasteBitmap},
        {c1, states.copyToClipboard},
    };
    for (const auto& [action, enabled] : items)
        if (action) action->setEnabled(enabled);
}

void TForm1::c1Click() { CopyPictureToClipboard(state_, clipboard_); }

// The commands below that encode the picture leave it converted to 24 bits per
// pixel, and the others may replace it: each shows it again afterwards.

void TForm1::SaveasDAT1Click() {
    SaveArtAsDat(state_, dialogs_, fileOps_);
    PictureChanged();
}

void TForm1::OpenPicture() {
    const Bitmap before = state_.Picture;
    tess::OpenPicture(state_, dialogs_);
    if (!(state_.Picture == before)) shownSource_.reset();
    PictureChanged();
}

void TForm1::patchtoVERDATA1Click() {
    PatchPictureToVerdata(state_, Destination(), fileOps_, [this](std::int32_t row) { MarkTile(row); });
    PictureChanged();
    VerdataRebuilt();
}

void TForm1::patchandkeepDAT1Click() {
    SaveDatAndPatchVerdata(state_, Destination(), dialogs_, fileOps_, [this](std::int32_t row) { MarkTile(row); });
    PictureChanged();
    VerdataRebuilt();
}

void TForm1::VerdataRebuilt() {
    if (animation_) animation_->OnVerdataRebuilt();
}

void TForm1::Pastebitmap1Click() {
    const Bitmap before = state_.Picture;
    PastePicture(state_, clipboard_);
    if (!(state_.Picture == before)) shownSource_.reset();
    PictureChanged();
}

// ---- the data folder ----

namespace {

std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::string(".") : folder.string();
}

}  // namespace

bool TForm1::EnterDataFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        messages_.Error("cannot open the folder " + folder + "\n" + ec.message());
        return false;
    }
    // A folder without fileloc.cfg goes by the usual names when it holds the data files;
    // otherwise the load says that fileloc.cfg is missing.
    state_.Files.ByUsualNames = !std::filesystem::exists(ConfigFilePath(), ec) && HoldsUsualDataFiles();
    return true;
}

bool TForm1::OpenDataFolder(const std::string& folder) {
    const std::string before = CurrentFolder();
    if (!EnterDataFolder(folder)) return false;
    const bool another = CurrentFolder() != before;
    LoadDataSet();
    if (!state_.Files.StaticFilesOpen()) return false;
    // What the window still shows of the folder before (the selected tile, the animation
    // section) is read again from this one.
    if (another) DataFilesChanged();
    if (state_.Files.ByUsualNames) OfferConfigFile();
    return true;
}

void TForm1::OpenDataFolderClick() {
    if (const auto folder = dialogs_.RunFolderDialog("Open data folder", CurrentFolder())) OpenDataFolder(*folder);
}

bool TForm1::OfferDataFolderInstead() {
    std::error_code ec;
    if (state_.Files.ByUsualNames || std::filesystem::exists(ConfigFilePath(), ec)) return false;
    const std::string here = CurrentFolder();
    const auto folder = dialogs_.RunFolderDialog("No fileloc.cfg in " + here + ": open the data folder", here);
    if (!folder) return false;  // the load says what is missing
    OpenDataFolder(*folder);
    return true;
}

void TForm1::OfferConfigFile() {
    const std::string folder = CurrentFolder();
    if (!messages_.AskYesNo("There is no fileloc.cfg in " + folder +
                            ", so the data files were read by their usual names.\n\nWrite a fileloc.cfg there that "
                            "names them, so that the next load finds them?"))
        return;
    const std::string text = UsualConfigText();
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    switch (WriteWholeFile(kConfigFileName, bytes, fileOps_)) {
        case WriteStatus::Written: state_.Files.ByUsualNames = false; break;
        case WriteStatus::CannotCreate: ShowNotes({{Said::CannotCreateFile, {}}}, messages_); break;
        case WriteStatus::CannotWrite: ShowNotes({{Said::CannotWriteFile, {}}}, messages_); break;
    }
}

// ---- writes by other programs ----

void TForm1::WatchDataFiles() {
    if (!state_.Files.StaticFilesOpen()) {
        watcher_->Stop();
        return;
    }
    std::vector<std::string> files{state_.Files.TileDataPath, state_.Files.VerdataPath};
    if (animation_) {
        const std::vector<std::string> more = animation_->WatchedFiles();
        files.insert(files.end(), more.begin(), more.end());
    }
    watcher_->Watch(files);
}

void TForm1::DataFilesChanged() {
    if (destroyed_ || !state_.Files.StaticFilesOpen()) return;
    TileListModel& list = TileList();
    const bool wasMarked = list.IsMarked(state_.SelectedTile);
    list.BeginBulkUpdate();
    ReadTileNamesAgain();
    ReadMarksAgain();
    list.EndBulkUpdate();
    std::optional<QString> selected;
    if (tileSelected_) selected = list.Cell(1, state_.SelectedTile);
    if (animation_) animation_->OnDataFilesChanged(selected);
    if (!tileSelected_) return;
    ReadTileRecordAgain();
    ShowSelectedTileAgain(wasMarked);
}

// The open handles are replaced by new ones: a handle keeps reading the file it was
// opened on, which a rename may have replaced, and its buffer may hold bytes from
// before an in-place write.

void TForm1::ReadTileNamesAgain() {
    FileHandle reopened;
    if (!reopened.Open(state_.Files.TileDataPath.c_str(), "rb")) return;  // the names stay until it is back
    state_.Files.TileData = std::move(reopened);
    TileList().ClearRecords();
    ScanTileRecords(state_.Files.TileData.get(),
                    [this](std::int32_t n, const TileRecord& record) { FillTileRow(n, record); });
}

void TForm1::ReadMarksAgain() {
    // Marks as the load would set them now: none without a VERDATA.MUL.
    TileList().ClearMarks();
    MarkVerdataRows(state_, [this](std::int32_t row) { MarkTile(row); });
}

void TForm1::ReadTileRecordAgain() {
    if (!BitBtn1->isEnabled()) {
        LoadTile(state_.SelectedTile);
        return;
    }
    // Unsaved edits stay as typed. They are compared with the record as the file holds
    // it now, and Save keeps that record's bytes that the editor does not edit.
    if (ReadCurrentTile(state_, state_.SelectedTile)) state_.LoadedTile = state_.CurrentTile;
    SetEditorButtons(TileEdited());
}

void TForm1::ShowSelectedTileAgain(bool wasMarked) {
    if (!shownSource_) return;  // the picture is not the tile's: it stays
    const std::int32_t row = state_.SelectedTile;
    // A tile that stays patched keeps the source it is shown from ("Show Verdata" may
    // have changed it since the selection); one that became patched or unpatched is
    // shown as a selection now shows it.
    const PictureOutcome outcome = wasMarked && TileList().IsMarked(row) ? ShowTilePicture(state_, row, *shownSource_)
                                                                         : ShowSelectedPicture(row);
    if (outcome.kind == PictureOutcome::Kind::NoPictureDefined) {
        ResetPicture(state_);
        DrawNoPictureText();
    }
    PictureChanged();
}

}  // namespace tess
