#pragma once
// The demo pictures: procedural drawings of the demo tiles, one function per
// kind of thing. Each returns a 24-bit picture on a white (transparent) background.

#include <cstdint>

#include "platform/Bitmap.h"
#include "sample/SampleCanvas.h"

namespace tess::sample {

// What one drawing call gets: the sub-kind (`shape`), the material colour, and a
// seed from which it takes its size and small variations.
struct Style {
    int shape = 0;
    int texture = 0;  // the material's surface pattern (walls)
    Colour colour;
    std::uint64_t seed = 0;
};

using DrawFn = Bitmap (*)(const Style&);

Bitmap DrawFloor(const Style&);  // 44 x 44 diamonds; shape = texture
Bitmap DrawWall(const Style&);   // shape: 0..1 plain, 2 window, 3 pillar, 4 low wall; seed picks the side
Bitmap DrawDoor(const Style&);
Bitmap DrawRoof(const Style&);  // shape: 0..1 slopes, 2..3 ridges
Bitmap DrawStairs(const Style&);
Bitmap DrawTree(const Style&);  // shape: species; seed picks the size
Bitmap DrawPlant(const Style&);
Bitmap DrawRock(const Style&);
Bitmap DrawFurniture(const Style&);
Bitmap DrawContainer(const Style&);
Bitmap DrawLight(const Style&);
Bitmap DrawBottle(const Style&);
Bitmap DrawTreasure(const Style&);
Bitmap DrawWeapon(const Style&);
Bitmap DrawClothing(const Style&);
Bitmap DrawFood(const Style&);
Bitmap DrawTool(const Style&);
Bitmap DrawBook(const Style&);
Bitmap DrawDecoration(const Style&);
Bitmap DrawLarge(const Style&);  // up to 250 x 250
Bitmap DrawFence(int width);     // a low fence `width` pixels long

// Frames of the animated things; `frame` runs 0..frames-1 through one cycle.
enum class Motion { Torch, Windmill, Ball, Flag, WaterWheel, Pendulum };
Bitmap DrawFrame(Motion motion, int frame, int frames);

// Patched pictures: the channels rotated `turns` times (red -> green -> blue),
// so a patch is easy to tell from the original.
void RotateColours(Bitmap& picture, int turns);

}  // namespace tess::sample
