#pragma once
// The rows of the form that both windows have, at the full editor's places: the
// goto field, the tile list, the tile property editor, the picture box with its
// check boxes and the destination field; and the items of the picture's popup menu
// that both offer. A program's form description places them (FormDescription.h).

#include <span>

#include "editor/FormDescription.h"

namespace tess {

std::span<const ControlDescription> SharedControlRows();
std::span<const MenuItemDescription> SharedPopupItems();

}  // namespace tess
