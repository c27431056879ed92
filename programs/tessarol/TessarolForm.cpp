#include "programs/tessarol/TessarolForm.h"

#include <array>

#include "editor/SharedFormRows.h"

namespace tess {

namespace {

constexpr const char* kOffsetHint = "Offset compared to the selected tile";
constexpr const char* kCountHint = "Number of frames in this animation";
constexpr const char* kDelayHint = "Delay between frames";

constexpr ControlDescription OffsetEdit(const char* name, int left, int tabOrder) {
    return EditAt(name, left, 368, 41, 21, tabOrder, false, kOffsetHint);
}
// The frame number under a cell of the strip.
constexpr ControlDescription FrameLabel(const char* name, int left) {
    return InFont(LabelAt(name, left, 504, 24, 23, ""), ControlFont::BoldLarge);
}
// The frame around cell c of the strip.
constexpr ControlDescription CellBevel(const char* name, int c) {
    return ControlAt(ControlKind::Bevel, name, 53 + 70 * c, 394, 65, 103);
}

// The two speed buttons lie on the window itself; the shared rows stay where they are.
// The lower part of the window (client rows 352 to 536) holds the animation editor:
// the bevels come before the controls they enclose, so they stay behind them, and the
// edits follow the shared rows in the tab order (p2 to p8, p1, animcount, delay).
constexpr auto kControls = std::to_array<ControlDescription>({
    SpeedButtonAt("SpeedButton1", 0, 0, 33, 25, Glyph::Go, "Start loading the data"),
    SpeedButtonAt("SpeedButton2", 40, 0, 121, 25, Glyph::Animations, "Load the animations section"),

    ControlAt(ControlKind::Bevel, "Bevel2", 16, 352, 761, 184),
    InFont(LabelAt("Label11", 34, 372, 35, 13, "Offset:", kOffsetHint), ControlFont::Bold),
    OffsetEdit("p1", 72, 54),
    OffsetEdit("p2", 136, 47),
    OffsetEdit("p3", 208, 48),
    OffsetEdit("p4", 280, 49),
    OffsetEdit("p5", 352, 50),
    OffsetEdit("p6", 416, 51),
    OffsetEdit("p7", 488, 52),
    OffsetEdit("p8", 560, 53),
    LabelAt("Label12", 644, 372, 86, 13, "Number of anims:", kCountHint),
    EditAt("animcount", 736, 368, 33, 21, 55, false, kCountHint),
    LabelAt("Label13", 694, 405, 30, 13, "Delay:", kDelayHint),
    EditAt("delay", 736, 400, 33, 21, 56, false, kDelayHint),

    CellBevel("Bevel3", 0),
    CellBevel("Bevel4", 1),
    CellBevel("Bevel5", 2),
    CellBevel("Bevel6", 3),
    CellBevel("Bevel7", 4),
    CellBevel("Bevel8", 5),
    CellBevel("Bevel9", 6),
    CellBevel("Bevel10", 7),
    ControlAt(ControlKind::PictureBox, "animedit", 50, 392, 560, 108),
    SpeedButtonAt("goleft", 24, 392, 23, 108, Glyph::ArrowLeft, ""),
    SpeedButtonAt("goright", 613, 392, 23, 108, Glyph::ArrowRight, ""),
    FrameLabel("loc1", 80),
    FrameLabel("loc2", 149),
    FrameLabel("loc3", 222),
    FrameLabel("loc4", 288),
    FrameLabel("loc5", 360),
    FrameLabel("loc6", 432),
    FrameLabel("loc7", 504),
    FrameLabel("loc8", 568),

    Disabled(SpeedButtonAt("nAnim", 664, 512, 23, 22, Glyph::NewAnimation, "Make new animation at current location")),
    Disabled(SpeedButtonAt("lAnim", 688, 512, 23, 22, Glyph::LoadAnimation, "Load the animation stored at this location")),
    Disabled(SpeedButtonAt("sAnim", 720, 512, 23, 22, Glyph::SaveAnimation, "Patch the animation changes to the verdata")),
    Disabled(SpeedButtonAt("pAnim", 752, 512, 23, 22, Glyph::PlayAnimation, "Show the current animation")),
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
