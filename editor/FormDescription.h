#pragma once
// A window's form description as data: one row per control with its class role,
// name, geometry in client-area pixels (below the menu bar), caption, hint, tab
// order and initial state, and the switches by which the two windows behave
// differently. The rows both windows share live once (SharedFormRows.h); each
// program's description adds its own rows and says where the shared ones go.

#include <optional>
#include <span>
#include <vector>

#include "datafiles/ArtDecoder.h"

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

enum class Glyph {
    None, Go, Animations, Floppy, RedCross, OpenFolder, Door,
    ArrowLeft, ArrowRight,                          // the frame strip's scroll buttons
    NewAnimation, LoadAnimation, SaveAnimation, PlayAnimation,  // the animation record's buttons
};

enum class ControlFont { Form, SmallSerif, Bold, BoldLarge /* bold, 19 pixels high */ };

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

// A row as given, with another initial state or font.
constexpr ControlDescription Disabled(ControlDescription row) {
    row.enabled = false;
    return row;
}
constexpr ControlDescription InFont(ControlDescription row, ControlFont font) {
    row.font = font;
    return row;
}

// An item of the picture's popup menu; the caption "-" makes a separator.
struct MenuItemDescription {
    const char* name;
    const char* caption;
};

// One shared row as a program has it apart from the common placement: the fields
// given replace the placed row's.
struct RowException {
    const char* name;
    std::optional<int> top = {};
    std::optional<int> width = {};
    std::optional<int> height = {};
    std::optional<bool> enabled = {};
};

// Where a program puts the shared rows: moved down, later in the tab order, with or
// without their hints, and the rows that differ beyond that.
struct SharedRowPlacement {
    int shiftDown = 0;
    int tabOrderShift = 0;
    bool hints = true;
    std::span<const RowException> exceptions = {};
};

// What runs the selection handler of the tile list.
enum class TileSelection {
    OnEveryMove,           // every move of the current cell, a press on it, and a double click; the tile is the current row
    OnDoubleClickAtPress,  // a double click only; the tile is the row under the last mouse press
};

enum class SpeedButton2Action { LoadAnimations, Exit };

// The window's behaviour switches.
struct FormBehaviour {
    TileSelection selection;
    bool selectionFillsDestination;  // a selection writes the tile number into vdest
    // klasse and kleur show the record's class and hue and are range-checked; otherwise
    // they show "0" and run no change check.
    bool editsClassAndHue;
    SpeedButton2Action speedButton2;
    DecodeRules decodeRules;
};

struct FormDescription {
    const char* caption;
    int left, top, outerWidth, outerHeight;
    bool showHints;
    std::span<const ControlDescription> ownControls;     // built first, as they are
    std::span<const ControlDescription> sharedControls;  // then these, placed by sharedPlacement
    SharedRowPlacement sharedPlacement;
    // PopupMenu1 of Image1, in menu order: the shared items, then the program's own.
    std::span<const MenuItemDescription> sharedPopupItems;
    std::span<const MenuItemDescription> ownPopupItems;
    FormBehaviour behaviour;
};

// The rows of the window in creation order: the program's own, then the shared rows
// as the program places them.
std::vector<ControlDescription> ControlRows(const FormDescription& form);

// The items of PopupMenu1 in menu order.
std::vector<MenuItemDescription> PopupItems(const FormDescription& form);

}  // namespace tess
