#include "animation/AnimationEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <utility>

#include "animation/AnimDataFile.h"
#include "animation/AnimEdit.h"
#include "animation/AnimPatch.h"
#include "animation/FrameStrip.h"
#include "datafiles/ArtDecoder.h"
#include "editor/PictureBox.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/FileHandle.h"

namespace tess {

namespace {

// A delay is counted in tenths of a second.
constexpr int kDelayUnitMs = 100;
// The preview's picture for every frame but the first of a later pass.
constexpr int kPreviewWidth = 70;
constexpr int kPreviewHeight = 110;

bool IsReturn(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Focus that leaves because the window or a popup takes it is no exit from the edit.
bool IsExit(const QEvent* event) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QString Signed(std::int8_t offset) { return QString::number(static_cast<int>(offset)); }

// `image` drawn onto `picture` with its top-left corner at (left, top), clipped.
void DrawImage(Bitmap& picture, const Bitmap& image, int left, int top) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) picture.SetPixel(left + x, top + y, image.Pixel(x, y));
}

}  // namespace

AnimationEditor::AnimationEditor(TForm1& window) : window_(window) {
    const FormControls& controls = window.Controls();
    for (int k = 0; k < kCells; ++k) {
        p[k] = controls.Find<QLineEdit>(QStringLiteral("p%1").arg(k + 1).toLatin1().constData());
        loc[k] = controls.Find<QLabel>(QStringLiteral("loc%1").arg(k + 1).toLatin1().constData());
    }
    animcount = controls.Find<QLineEdit>("animcount");
    delay = controls.Find<QLineEdit>("delay");
    nAnim = controls.Find<QToolButton>("nAnim");
    lAnim = controls.Find<QToolButton>("lAnim");
    sAnim = controls.Find<QToolButton>("sAnim");
    pAnim = controls.Find<QToolButton>("pAnim");
    goleft = controls.Find<QToolButton>("goleft");
    goright = controls.Find<QToolButton>("goright");
    animedit = controls.Find<PictureBox>("animedit");

    AnimTimer = new QTimer(this);
    AnimTimer->setObjectName(QStringLiteral("AnimTimer"));
    connect(AnimTimer, &QTimer::timeout, this, &AnimationEditor::AnimTimerTimer);

    for (QLineEdit* edit : Edits()) edit->installEventFilter(this);
    connect(lAnim, &QToolButton::clicked, this, &AnimationEditor::Button2Click);
    connect(nAnim, &QToolButton::clicked, this, &AnimationEditor::Button3Click);
    connect(pAnim, &QToolButton::clicked, this, &AnimationEditor::Button4Click);
    connect(sAnim, &QToolButton::clicked, this, &AnimationEditor::Button5Click);
    connect(goleft, &QToolButton::clicked, this, &AnimationEditor::goleftClick);
    connect(goright, &QToolButton::clicked, this, &AnimationEditor::gorightClick);
}

AnimationEditor::~AnimationEditor() {
    for (QLineEdit* edit : Edits()) edit->removeEventFilter(this);
}

std::vector<QLineEdit*> AnimationEditor::Edits() const {
    std::vector<QLineEdit*> edits(p.begin(), p.end());
    edits.push_back(animcount);
    edits.push_back(delay);
    return edits;
}

// ---- the window's points ----

void AnimationEditor::LoadAnimations() {
    if (!LoadAnimationSection(window_.State(), anim_)) return;
    animDataPath_ = AnimDataPath().value_or(std::string());
    nAnim->setEnabled(true);
    sAnim->setEnabled(false);
    pAnim->setEnabled(true);
}

void AnimationEditor::OnTileSelected(std::int32_t, const QString& numberText) {
    ClearAnim();
    StopPreview();
    sAnim->setEnabled(false);
    lAnim->setEnabled(IsTileAnimated(numberText));
}

bool AnimationEditor::IsTileAnimated(const QString& numberText) const {
    return anim_.animatedTiles.Contains(numberText.toStdString());
}

void AnimationEditor::OnVerdataRebuilt() {
    RefreshAnimationSection(window_.State(), anim_);
    window_.StringGrid1->viewport()->update();
}

std::vector<std::string> AnimationEditor::WatchedFiles() const {
    if (!anim_.loaded || animDataPath_.empty()) return {};
    return {animDataPath_};
}

void AnimationEditor::OnDataFilesChanged(const std::optional<QString>& selectedNumberText) {
    if (!anim_.loaded) return;
    // The open animdata.mul would go on reading a file that a rename has replaced. One
    // that cannot be opened now keeps the handle of the last load, as a failed load does.
    ProgramState& state = window_.State();
    if (FileHandle reopened; reopened.Open(animDataPath_.c_str(), "rb")) state.Files.AnimData = std::move(reopened);
    RefreshAnimationSection(state, anim_);
    window_.StringGrid1->viewport()->update();
    if (selectedNumberText) lAnim->setEnabled(IsTileAnimated(*selectedNumberText));
}

void AnimationEditor::OnFormDestroy() { StopPreview(); }

// ---- the record editor ----

void AnimationEditor::Button2Click() {
    AnimRecord& record = anim_.editRecord;
    record = LoadAnimRecord(window_.State(), anim_, window_.State().SelectedTile);
    animcount->setText(QString::number(record.frameCount));
    delay->setText(QString::number(record.frameDelay));
    sAnim->setEnabled(true);
    InitAnim();
}

void AnimationEditor::Button3Click() {
    NewAnimRecord(anim_.editRecord);
    animcount->setText(QStringLiteral("1"));
    delay->setText(QStringLiteral("1"));
    InitAnim();
    sAnim->setEnabled(true);
}

void AnimationEditor::Button5Click() {
    // The record is written as the boxes show it: what they hold is committed first,
    // and a value a box refuses (set back, as Return sets it back) stops the patch.
    if (!CommitEveryField()) return;
    if (!anim_.editRecord.HasAnimation()) return;
    PatchAnim(window_.State(), anim_, window_.FileOpsSeam(), [this](std::int32_t row) { window_.MarkTile(row); });
    // The table and the list were read again: a tile that just got its first
    // animation is painted yellow and lAnim reads what was written.
    window_.StringGrid1->viewport()->update();
    lAnim->setEnabled(anim_.animatedTiles.Contains(std::int64_t{window_.State().SelectedTile}));
}

// The first steps of InitAnim and ClearAnim: the strip back at frame 0, the edits
// emptied and disabled, the labels and the image list emptied; animcount and delay
// enabled or not. Settles the controls with settingControls_ set, which the caller clears.
void AnimationEditor::EmptyEditor(bool countAndDelayEnabled) {
    anim_.stripOffset = 0;
    settingControls_ = true;
    for (int k = 0; k < kCells; ++k) {
        p[k]->clear();
        p[k]->setEnabled(false);
        loc[k]->clear();
    }
    imageStore_.clear();
    animcount->setEnabled(countAndDelayEnabled);
    delay->setEnabled(countAndDelayEnabled);
}

void AnimationEditor::InitAnim() {
    StopPreview();
    EmptyEditor(true);
    // One to seven frames fill that many cells; none, or eight and more, all eight.
    const AnimRecord& record = anim_.editRecord;
    const int n = record.frameCount;
    const int filled = n >= 1 && n < kCells ? n : kCells;
    for (int k = 0; k < filled; ++k) {
        p[k]->setText(Signed(record.frameOffsets[static_cast<std::size_t>(k)]));
        p[k]->setEnabled(true);
        loc[k]->setText(QString::number(k + 1));
    }
    settingControls_ = false;
    DrawList();
}

void AnimationEditor::ClearAnim() {
    EmptyEditor(false);
    settingControls_ = false;
    animedit->SetPicture(Bitmap(kStripWidth, kStripHeight, PixelFormat::Bits15));
}

CommitResult AnimationEditor::CommitOffset(int cell) {
    AnimRecord& record = anim_.editRecord;
    const std::size_t frame = static_cast<std::size_t>(anim_.stripOffset + cell);
    if (frame >= record.frameOffsets.size()) return CommitResult::Unchanged;
    const std::string text = p[cell]->text().toStdString();
    const CommitResult result = tess::CommitOffset(record, frame, text, window_.State().SelectedTile);
    switch (result) {
        case CommitResult::Stored: DrawList(); break;
        case CommitResult::Rejected: p[cell]->setText(Signed(record.frameOffsets[frame])); break;
        case CommitResult::Unchanged: break;
    }
    return result;
}

CommitResult AnimationEditor::CommitCount() {
    AnimRecord& record = anim_.editRecord;
    const CommitResult result = tess::CommitCount(record, animcount->text().toStdString());
    switch (result) {
        case CommitResult::Stored: InitAnim(); break;
        case CommitResult::Rejected: animcount->setText(QString::number(record.frameCount)); break;
        case CommitResult::Unchanged: break;
    }
    return result;
}

CommitResult AnimationEditor::CommitDelay() {
    AnimRecord& record = anim_.editRecord;
    // A running preview keeps its interval until it is started again.
    const CommitResult result = tess::CommitDelay(record, delay->text().toStdString());
    if (result == CommitResult::Rejected) delay->setText(QString::number(record.frameDelay));
    return result;
}

bool AnimationEditor::CommitEveryField() {
    bool accepted = true;
    // The offsets first: a new count refills their edits from the record.
    for (int k = 0; k < kCells; ++k)
        if (p[k]->isEnabled()) accepted = CommitOffset(k) != CommitResult::Rejected && accepted;
    if (animcount->isEnabled()) accepted = CommitCount() != CommitResult::Rejected && accepted;
    if (delay->isEnabled()) accepted = CommitDelay() != CommitResult::Rejected && accepted;
    return accepted;
}

bool AnimationEditor::eventFilter(QObject* watched, QEvent* event) {
    // An edit commits what it shows on Return and when the focus leaves it; other keys only edit.
    const bool returnKey = event->type() == QEvent::KeyPress && IsReturn(event);
    const bool exit = event->type() == QEvent::FocusOut && !settingControls_ && IsExit(event);
    if (!returnKey && !exit) return QObject::eventFilter(watched, event);
    if (watched == delay) {
        if (returnKey) StopPreview();
        CommitDelay();
    } else if (watched == animcount) {
        CommitCount();
    } else {
        for (int k = 0; k < kCells; ++k)
            if (watched == p[k]) CommitOffset(k);
    }
    return QObject::eventFilter(watched, event);
}

// ---- the frame strip ----

void AnimationEditor::DrawList() {
    StopPreview();
    ProgramState& state = window_.State();
    const TileListModel& list = window_.TileList();
    // A tile with an art patch shows it, whatever the check boxes say.
    imageStore_ = DrawFrameImages(state, anim_.editRecord, state.SelectedTile,
                                  [&list](std::int32_t tile) { return list.IsMarked(tile); });
    animedit->SetPicture(ComposeStrip(imageStore_, anim_.stripOffset));
}

void AnimationEditor::UpdateScreen() {
    StopPreview();
    const AnimRecord& record = anim_.editRecord;
    for (int k = 0; k < kCells; ++k) {
        const int frame = anim_.stripOffset + k;
        loc[k]->setText(QString::number(frame + 1));
        p[k]->setText(Signed(record.frameOffsets[static_cast<std::size_t>(frame)]));
    }
}

// Scrolling moves through the frames the strip shows, never past the 64 offsets.
void AnimationEditor::goleftClick() {
    const int offset = StripOffsetLeft(anim_.editRecord, anim_.stripOffset);
    if (offset == anim_.stripOffset) return;
    anim_.stripOffset = offset;
    DrawList();
    UpdateScreen();
}

void AnimationEditor::gorightClick() {
    const int offset = StripOffsetRight(anim_.editRecord, anim_.stripOffset);
    if (offset == anim_.stripOffset) return;
    anim_.stripOffset = offset;
    DrawList();
    UpdateScreen();
}

// ---- the preview ----

void AnimationEditor::StopPreview() {
    previewRunning_ = false;
    AnimTimer->stop();
}

void AnimationEditor::Button4Click() {
    if (previewRunning_) {
        StopPreview();
        return;
    }
    previewRunning_ = true;
    previewFrame_ = 0;
    // An interval of 0 never ticks: such a preview runs, showing nothing, until it is stopped.
    const int interval = anim_.editRecord.frameDelay * kDelayUnitMs;
    if (interval > 0) AnimTimer->start(interval);
}

void AnimationEditor::AnimTimerTimer() {
    ProgramState& state = window_.State();
    const int n = static_cast<int>(imageStore_.size());
    if (previewFrame_ < n) {
        state.Picture = Bitmap(kPreviewWidth, kPreviewHeight, PixelFormat::Bits15);
    } else {
        previewFrame_ = 0;
        ResetPicture(state);
    }
    if (previewFrame_ < n) DrawImage(state.Picture, imageStore_[static_cast<std::size_t>(previewFrame_)], 1, 1);
    ++previewFrame_;
    window_.PictureChanged();
}

std::unique_ptr<AnimationEditorHooks> MakeAnimationEditor(TForm1& window) {
    return std::make_unique<AnimationEditor>(window);
}

}  // namespace tess
