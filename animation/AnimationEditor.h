#pragma once
// The full editor's animation editor, on the window's side: the loader behind
// SpeedButton2, the record editor in the lower part of the window (offset edits
// p1 to p8, animcount, delay, the buttons nAnim, lAnim, sAnim and pAnim), the frame
// strip animedit with its scroll buttons, and the preview in the picture box. The
// rules themselves are the core's (AnimSection.h, AnimEdit.h, FrameStrip.h); this
// class turns the window's events into calls of them. Only the full editor links it.

#include <QObject>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimEdit.h"
#include "animation/AnimSection.h"
#include "animation/FrameStrip.h"
#include "editor/AnimationEditorHooks.h"
#include "platform/Bitmap.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tess {

class PictureBox;
class TForm1;

class AnimationEditor final : public QObject, public AnimationEditorHooks {
    Q_OBJECT
public:
    static constexpr int kCells = kStripCells;  // offset edits, frame labels and strip cells

    // Made once the window is built; the window owns it and outlives it.
    explicit AnimationEditor(TForm1& window);
    ~AnimationEditor() override;

    // The window's points.
    void LoadAnimations() override;  // Button1Click
    void OnTileSelected(std::int32_t row, const QString& numberText) override;
    bool IsTileAnimated(const QString& numberText) const override;
    void OnVerdataRebuilt() override;
    std::vector<std::string> WatchedFiles() const override;
    void OnDataFilesChanged(const std::optional<QString>& selectedNumberText) override;
    void OnFormDestroy() override;

    // Event handlers.
    void Button2Click();  // lAnim
    void Button3Click();  // nAnim
    void Button4Click();  // pAnim: starts or stops the preview
    void Button5Click();  // sAnim
    void goleftClick();
    void gorightClick();
    void AnimTimerTimer();
    void InitAnim();
    void ClearAnim();
    void DrawList();
    void UpdateScreen();

    const AnimationState& Animation() const { return anim_; }
    const std::vector<Bitmap>& ImageStore() const { return imageStore_; }
    // Whether the preview runs (pAnim pressed once); with a delay of 0 it runs without ticking.
    bool PreviewRunning() const { return previewRunning_; }

    // Controls of the form that belong to the animation editor (owned by the window).
    std::array<QLineEdit*, kCells> p{};  // p1 to p8
    std::array<QLabel*, kCells> loc{};   // loc1 to loc8
    QLineEdit* animcount = nullptr;
    QLineEdit* delay = nullptr;
    QToolButton* nAnim = nullptr;
    QToolButton* lAnim = nullptr;
    QToolButton* sAnim = nullptr;
    QToolButton* pAnim = nullptr;
    QToolButton* goleft = nullptr;
    QToolButton* goright = nullptr;
    PictureBox* animedit = nullptr;
    QTimer* AnimTimer = nullptr;  // owned by this editor

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each commits what its edit shows by the rules of AnimEdit.h; a refused value is set back.
    CommitResult CommitOffset(int cell);
    CommitResult CommitCount();
    CommitResult CommitDelay();
    // Every enabled edit committed as Return commits it; false when one of them refused its value.
    bool CommitEveryField();
    void StopPreview();
    void EmptyEditor(bool countAndDelayEnabled);
    std::vector<QLineEdit*> Edits() const;

    TForm1& window_;
    AnimationState anim_;
    std::string animDataPath_;  // the animdata.mul of the last successful load
    std::vector<Bitmap> imageStore_;
    int previewFrame_ = 0;
    bool previewRunning_ = false;
    // Set while the editor itself empties and disables its edits: an edit that loses
    // the focus because it is disabled commits nothing.
    bool settingControls_ = false;
};

// The factory that the full editor hands to RunEditorProgram.
std::unique_ptr<AnimationEditorHooks> MakeAnimationEditor(TForm1& window);

}  // namespace tess
