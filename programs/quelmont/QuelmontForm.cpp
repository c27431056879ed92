#include "programs/quelmont/QuelmontForm.h"

#include <array>

#include "editor/SharedFormRows.h"

namespace tess {

namespace {

// A tool bar across the top of the client area (796 - 8 pixels of window frame)
// holds the two speed buttons; their hints are carried but never shown.
constexpr auto kControls = std::to_array<ControlDescription>({
    ControlAt(ControlKind::Panel, "SpeedBar", 0, 0, 788, 33, 0),
    SpeedButtonAt("SpeedButton1", 8, 4, 25, 25, Glyph::OpenFolder, "Open|", "SpeedBar"),
    SpeedButtonAt("SpeedButton2", 32, 4, 25, 25, Glyph::Door, "Exit|", "SpeedBar"),
});

// Below the tool bar every shared row lies 32 pixels lower, one later in the tab
// order and without its hint, except for these.
constexpr auto kExceptions = std::to_array<RowException>({
    {.name = "Label1", .top = 59},
    {.name = "Edit1", .top = 56},
    {.name = "Image1", .height = 249},
    {.name = "CheckBox24", .width = 97},
    {.name = "klasse", .enabled = false},
    {.name = "kleur", .enabled = false},
});

constexpr SharedRowPlacement kPlacement{32, 1, false, kExceptions};

constexpr FormBehaviour kBehaviour{TileSelection::OnDoubleClickAtPress, false, false, SpeedButton2Action::Exit,
                                   kStaticOnlyRules};

}  // namespace

const FormDescription& QuelmontForm() {
    static const FormDescription form{
        "Quelmont Static Art Patcher", 28, 62, 796, 435, false, kControls, SharedControlRows(), kPlacement,
        SharedPopupItems(),            {}, kBehaviour,
    };
    return form;
}

}  // namespace tess
