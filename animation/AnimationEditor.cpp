#include "animation/AnimationEditor.h"

namespace tess {

// The animation section has no loader yet: SpeedButton2 loads nothing, no row is
// animated, and a selection or a rebuild of VERDATA.MUL leaves everything as it is.

void AnimationEditor::LoadAnimations() {}

void AnimationEditor::OnTileSelected(std::int32_t, const QString&) {}

bool AnimationEditor::IsTileAnimated(const QString&) const { return false; }

void AnimationEditor::OnVerdataRebuilt() {}

std::unique_ptr<AnimationEditorHooks> MakeAnimationEditor(TForm1& window) {
    return std::make_unique<AnimationEditor>(window);
}

}  // namespace tess
