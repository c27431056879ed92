#pragma once
// The points where the shared window meets the animation editor. The full editor
// installs an implementation when its window is built (RunEditorProgram); the
// static-only program has none, and the window then skips every one of these points.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // The files the animation editor reads besides the window's own (animdata.mul once
    // loaded): the window watches them with its own for writes by other programs.
    virtual std::vector<std::string> WatchedFiles() const { return {}; }
    // After another program changed VERDATA.MUL, TILEDATA.MUL or animdata.mul: the
    // window has opened VERDATA.MUL again and read its index anew. Read the animation
    // table again from the files as they are now, and let lAnim follow the selected
    // tile (`selectedNumberText`: column 1 of the selected row; nothing before the
    // first selection). The record in the editor is left alone.
    virtual void OnDataFilesChanged(const std::optional<QString>& /*selectedNumberText*/) {}
    // Called by FormDestroy after the data files are closed.
    virtual void OnFormDestroy() {}
};

}  // namespace tess
