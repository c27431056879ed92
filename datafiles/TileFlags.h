#pragma once
// The names of TILEDATA.MUL's 32 flag bits: the captions of the property editor's
// check boxes, and what `tile find --flag` accepts. Bits 30 and 31 share "Stairs".

#include <array>

namespace tess {

// Index: the bit (bit i is bit i mod 8 of the record's flag byte i div 8).
inline constexpr std::array<const char*, 32> kTileFlagNames{
    "Floor", "Equipable", "Non-blocking", "Liquid", "Wall", "Damaging", "Block", "Block(water)",  // bits 0-7
    "Unknown 1", "Surface", "Climb", "Stackable", "Window", "No shoot (wall)", "Article 'A'", "Article 'AN'",  // bits 8-15
    "Description", "Transp / foliage", "Partial hue", "Unknown2", "Map", "Container", "Wearable", "Lightsource",  // bits 16-23
    "Animation", "No diagonal", "Unknown3", "Full body item", "Roof", "Door", "Stairs", "Stairs",  // bits 24-31
};

}  // namespace tess
