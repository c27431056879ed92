#pragma once
// A window's form description as data: one row per control with its class role,
// name, geometry in client-area pixels (below the menu bar), caption, hint, tab
// order and initial state. Each program keeps its own table; the builder is shared.

#include <span>

#include "datafiles/ProgramState.h"

namespace tess {

enum class ControlKind {
    Label,
    Edit,
    CheckBox,
    BitButton,    // push button with a glyph
    SpeedButton,  // tool button that never takes the focus
    TileGrid,     // the tile list
    PictureBox,
    Bevel,        // a sunken frame drawn behind other controls
    Panel,        // holds other controls (its children name it as parent)
};

enum class Glyph { None, Go, Animations, Floppy, RedCross, OpenFolder, Door };

enum class ControlFont { Form, SmallSerif, Bold };

struct ControlDescription {
    ControlKind kind;
    const char* name;
    int left, top, width, height;
    const char* caption = "";
    const char* hint = "";
    int tabOrder = -1;  // -1: not in the tab order
    bool enabled = true;
    bool checked = false;
    Glyph glyph = Glyph::None;
    ControlFont font = ControlFont::Form;
    const char* parent = nullptr;  // a Panel's name, or the client area
};

// Row builders, so a table reads like the form it describes.
constexpr ControlDescription LabelAt(const char* name, int l, int t, int w, int h, const char* caption,
                                     const char* hint = "") {
    return {ControlKind::Label, name, l, t, w, h, caption, hint, -1, true, false, Glyph::None, ControlFont::Form, nullptr};
}
constexpr ControlDescription EditAt(const char* name, int l, int t, int w, int h, int tabOrder, bool enabled = true,
                                    const char* hint = "") {
    return {ControlKind::Edit, name, l, t, w, h, "", hint, tabOrder, enabled, false, Glyph::None, ControlFont::Form, nullptr};
}
constexpr ControlDescription CheckBoxAt(const char* name, int l, int t, int w, int h, const char* caption, int tabOrder,
                                        bool enabled, bool checked, const char* hint = "",
                                        ControlFont font = ControlFont::Form) {
    return {ControlKind::CheckBox, name, l, t, w, h, caption, hint, tabOrder, enabled, checked, Glyph::None, font, nullptr};
}
constexpr ControlDescription FlagBoxAt(const char* name, int l, int t, int w, const char* caption, int tabOrder) {
    return CheckBoxAt(name, l, t, w, 17, caption, tabOrder, true, false, "", ControlFont::SmallSerif);
}
constexpr ControlDescription BitButtonAt(const char* name, int l, int t, int w, int h, const char* caption, int tabOrder,
                                         bool enabled, Glyph glyph, const char* hint = "") {
    return {ControlKind::BitButton, name, l, t, w, h, caption, hint, tabOrder, enabled, false, glyph, ControlFont::Form, nullptr};
}
constexpr ControlDescription SpeedButtonAt(const char* name, int l, int t, int w, int h, Glyph glyph, const char* hint,
                                           const char* parent = nullptr) {
    return {ControlKind::SpeedButton, name, l, t, w, h, "", hint, -1, true, false, glyph, ControlFont::Form, parent};
}
constexpr ControlDescription ControlAt(ControlKind kind, const char* name, int l, int t, int w, int h, int tabOrder = -1,
                                       const char* hint = "") {
    return {kind, name, l, t, w, h, "", hint, tabOrder, true, false, Glyph::None, ControlFont::Form, nullptr};
}

// An item of the picture's popup menu; the caption "-" makes a separator.
struct MenuItemDescription {
    const char* name;
    const char* caption;
};

struct FormDescription {
    Program program;
    const char* caption;
    int left, top, outerWidth, outerHeight;
    bool showHints;
    std::span<const ControlDescription> controls;
    std::span<const MenuItemDescription> popupMenu = {};  // PopupMenu1 of Image1, in menu order
};

}  // namespace tess
