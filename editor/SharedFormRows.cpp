/*
 * Keeps two compile-time tables, the shared control rows and the shared popup menu items, and
 * hands each out as a read-only span. Each control row gives a name, a position, a size and, where
 * it has one, a caption, plus a trailing integer. The flag check boxes take their captions from
 * kTileFlagNames in bit order, but their names do not follow that order. CheckBox10 holds bit 31,
 * while bits 8 to 30 run from CheckBox11 to CheckBox33.
 */
#include "editor/SharedFormRows.h"

#include <array>

#include "datafiles/TileFlags.h"

namespace tess {

namespace {

// Controls in creation order: a bevel comes before the controls it encloses, so it stays behind them.
constexpr auto kControls = std::to_array<ControlDescription>({
    LabelAt("Label1", 16, 35, 66, 13, "Goto Number:"),
    EditAt("Edit1", 88, 32, 89, 21, 1),
    ControlAt(ControlKind::TileGrid, "StringGrid1", 16, 56, 169, 281, 0),

    ControlAt(ControlKind::Bevel, "Bevel1", 192, 8, 313, 329),
    LabelAt("Label2", 226, 20, 34, 13, "NAME:"),
    EditAt("naam", 272, 16, 177, 21, 3),
    LabelAt("Label3", 200, 58, 34, 13, "weight:"),
    EditAt("gewicht", 240, 56, 49, 21, 4),
    LabelAt("Label4", 296, 58, 32, 13, "height:"),
    EditAt("hoogte", 336, 56, 49, 21, 5),
    LabelAt("Label5", 392, 57, 25, 13, "layer:"),
    EditAt("laag", 424, 56, 49, 21, 6),
    LabelAt("Label6", 200, 81, 29, 13, "gump:"),
    EditAt("gump", 240, 80, 49, 21, 7),
    LabelAt("Label7", 296, 82, 27, 13, "class:"),
    EditAt("klasse", 336, 80, 49, 21, 8),
    LabelAt("Label8", 392, 82, 21, 13, "hue:"),
    EditAt("kleur", 424, 80, 49, 21, 9),
    FlagBoxAt("CheckBox2", 208, 112, 81, kTileFlagNames[0], 10),
    FlagBoxAt("CheckBox3", 208, 128, 81, kTileFlagNames[1], 11),
    FlagBoxAt("CheckBox4", 208, 144, 81, kTileFlagNames[2], 12),
    FlagBoxAt("CheckBox5", 208, 160, 81, kTileFlagNames[3], 13),
    FlagBoxAt("CheckBox6", 208, 176, 81, kTileFlagNames[4], 14),
    FlagBoxAt("CheckBox7", 208, 192, 81, kTileFlagNames[5], 15),
    FlagBoxAt("CheckBox8", 208, 208, 81, kTileFlagNames[6], 16),
    FlagBoxAt("CheckBox9", 208, 224, 81, kTileFlagNames[7], 17),
    FlagBoxAt("CheckBox11", 208, 240, 81, kTileFlagNames[8], 19),
    FlagBoxAt("CheckBox12", 208, 256, 81, kTileFlagNames[9], 20),
    FlagBoxAt("CheckBox13", 208, 272, 81, kTileFlagNames[10], 21),
    FlagBoxAt("CheckBox14", 304, 112, 81, kTileFlagNames[11], 22),
    FlagBoxAt("CheckBox15", 304, 128, 81, kTileFlagNames[12], 23),
    FlagBoxAt("CheckBox16", 304, 144, 81, kTileFlagNames[13], 24),
    FlagBoxAt("CheckBox17", 304, 160, 81, kTileFlagNames[14], 25),
    FlagBoxAt("CheckBox18", 304, 176, 81, kTileFlagNames[15], 26),
    FlagBoxAt("CheckBox19", 304, 192, 81, kTileFlagNames[16], 27),
    FlagBoxAt("CheckBox20", 304, 208, 81, kTileFlagNames[17], 28),
    FlagBoxAt("CheckBox21", 304, 224, 81, kTileFlagNames[18], 29),
    FlagBoxAt("CheckBox22", 304, 240, 81, kTileFlagNames[19], 30),
    FlagBoxAt("CheckBox23", 304, 256, 81, kTileFlagNames[20], 31),
    FlagBoxAt("CheckBox24", 304, 272, 81, kTileFlagNames[21], 32),
    FlagBoxAt("CheckBox25", 400, 112, 97, kTileFlagNames[22], 33),
    FlagBoxAt("CheckBox26", 400, 128, 97, kTileFlagNames[23], 34),
    FlagBoxAt("CheckBox27", 400, 144, 97, kTileFlagNames[24], 35),
    FlagBoxAt("CheckBox28", 400, 160, 97, kTileFlagNames[25], 36),
    FlagBoxAt("CheckBox29", 400, 176, 97, kTileFlagNames[26], 37),
    FlagBoxAt("CheckBox30", 400, 192, 97, kTileFlagNames[27], 38),
    FlagBoxAt("CheckBox31", 400, 208, 97, kTileFlagNames[28], 39),
    FlagBoxAt("CheckBox32", 400, 224, 97, kTileFlagNames[29], 40),
    FlagBoxAt("CheckBox33", 400, 240, 97, kTileFlagNames[30], 41),
    FlagBoxAt("CheckBox10", 400, 256, 81, kTileFlagNames[31], 18),
    BitButtonAt("BitBtn1", 208, 304, 65, 25, "&Save", 42, false, Glyph::Floppy, "Save changes"),
    BitButtonAt("BitBtn3", 280, 304, 81, 25, "Save to", 44, false, Glyph::Floppy),
    BitButtonAt("BitBtn2", 424, 304, 73, 25, "Cancel", 43, false, Glyph::RedCross, "Cancel changes"),

    ControlAt(ControlKind::PictureBox, "Image1", 512, 48, 257, 257, -1, "Right-click for options"),
    CheckBoxAt("CheckDefault", 520, 16, 113, 17, "Default to Verdata", 46, true, true,
               "Selects whether verdata pictures or normal pictures are shown by default"),
    CheckBoxAt("CheckBox1", 680, 16, 89, 17, "Show Verdata", 2, false, false,
               "toggle between showing verdata and normal tiles"),
    LabelAt("Label9", 512, 316, 96, 13, "Verdata Destination:"),
    EditAt("vdest", 616, 312, 81, 21, 45),
    LabelAt("Label10", 704, 316, 51, 13, "(0 - 16384)"),
});

// The window looks up each action by the first string of its pair, so renaming an item leaves its
// command unconnected. The lookups are Savebitmap1, SaveasDAT1, openBMP1, patchtoVERDATA1,
// patchandkeepDAT1, Pastebitmap1 and c1. c1 is not in this table, and the window skips any action
// it cannot find. The "-" entries, N2 and N3, are not looked up.
constexpr auto kPopupItems = std::to_array<MenuItemDescription>({
    {"Savebitmap1", "Save bitmap"},
    {"SaveasDAT1", "Save as .DAT"},
    {"openBMP1", "open .BMP"},
    {"N2", "-"},
    {"patchtoVERDATA1", "patch to VERDATA"},
    {"patchandkeepDAT1", "patch and keep DAT"},
    {"N3", "-"},
    {"Pastebitmap1", "Paste bitmap"},
});

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run. The
// window finds the flag boxes by name through FlagBoxNumber. Bit 8 gives 8 + 3 = 11 (CheckBox11)
// and bit 31 gives CheckBox10, so a renamed or renumbered box breaks that lookup.
std::span<const ControlDescription> SharedControlRows() { return kControls; }
// Returns the items in table order, which is the order the popup menu receives them in.
std::span<const MenuItemDescription> SharedPopupItems() { return kPopupItems; }

}  // namespace tess
