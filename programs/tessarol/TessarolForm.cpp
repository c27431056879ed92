#include "programs/tessarol/TessarolForm.h"

#include <array>

#include "editor/SharedFormRows.h"

namespace tess {

namespace {

// The two speed buttons lie on the window itself; the shared rows stay where they are.
// The lower part of the window (client rows 352 to 536) is left to the animation editor.
constexpr auto kControls = std::to_array<ControlDescription>({
    SpeedButtonAt("SpeedButton1", 0, 0, 33, 25, Glyph::Go, "Start loading the data"),
    SpeedButtonAt("SpeedButton2", 40, 0, 121, 25, Glyph::Animations, "Load the animations section"),
});

constexpr auto kPopupItems = std::to_array<MenuItemDescription>({
    {"c1", "copy to clipboard"},
});

constexpr FormBehaviour kBehaviour{TileSelection::OnEveryMove, true, true, SpeedButton2Action::LoadAnimations,
                                   kFullEditorRules};

}  // namespace

const FormDescription& TessarolForm() {
    static const FormDescription form{
        "Quelmont Static Art Patcher", 192, 103, 796, 595, true, kControls, SharedControlRows(), {},
        SharedPopupItems(),            kPopupItems, kBehaviour,
    };
    return form;
}

}  // namespace tess
