#pragma once
// The points where the shared window meets the animation editor. The full editor
// installs an implementation when its window is built (RunEditorProgram); the
// static-only program has none, and the window then skips every one of these points.

#include <QString>

#include <cstdint>

namespace tess {

class AnimationEditorHooks {
public:
    virtual ~AnimationEditorHooks() = default;

    // SpeedButton2: load animdata.mul and the animation entries of VERDATA.MUL.
    virtual void LoadAnimations() = 0;
    // Run by every selection before the picture is shown: clear the editor, stop the
    // preview, disable sAnim and enable lAnim when `numberText` (column 1 of the
    // selected row) is an animated tile.
    virtual void OnTileSelected(std::int32_t row, const QString& numberText) = 0;
    // Whether the row whose column 1 reads `numberText` is painted yellow.
    virtual bool IsTileAnimated(const QString& numberText) const = 0;
    // After every patch command of the window, whatever its outcome: VERDATA.MUL may
    // have been rebuilt, moving every entry's data 20 bytes on and adding an entry.
    virtual void OnVerdataRebuilt() {}
    // Called by FormDestroy after the data files are closed.
    virtual void OnFormDestroy() {}
};

}  // namespace tess
