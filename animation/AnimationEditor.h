#pragma once
// The full editor's animation editor, on the window's side: what the window hands
// to it through AnimationEditorHooks. Only the full editor links this library.

#include <memory>

#include "editor/AnimationEditorHooks.h"

namespace tess {

class TForm1;

class AnimationEditor final : public AnimationEditorHooks {
public:
    // Made once the window is built; the window owns it and outlives it.
    explicit AnimationEditor(TForm1& window) : window_(window) {}

    void LoadAnimations() override;
    void OnTileSelected(std::int32_t row, const QString& numberText) override;
    bool IsTileAnimated(const QString& numberText) const override;
    void OnVerdataRebuilt() override;

private:
    [[maybe_unused]] TForm1& window_;
};

// The factory that the full editor hands to RunEditorProgram.
std::unique_ptr<AnimationEditorHooks> MakeAnimationEditor(TForm1& window);

}  // namespace tess
