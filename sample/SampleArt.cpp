/*
 * Draws the sample pictures procedurally: each Draw function turns a Style's shape, texture,
 * colour and seed into a new 24-bit Bitmap whose size depends on the kind and often on the shape.
 * Pictures are painted through a Canvas, mostly with FillPolygon or FillEllipse callbacks that
 * return one colour per pixel, so textures are per-pixel formulas over floor coordinates (a, b),
 * wall coordinates (u, v) or an ellipse callback's nx and ny. Variation comes from an Rng built
 * from the style's seed, whose draws are taken in code order, and from Noise keyed by position and
 * a 32-bit seed folded from the same value. DrawFrame paints one step of a looping animation from
 * frame and frames, and RotateColours shifts the channels of a finished picture.
 */
#include "sample/SampleArt.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tess::sample {

namespace {

constexpr double kPi = std::numbers::pi;

// std::floor before the cast rounds negative values down: Fl(-0.5) is -1 where a plain cast gives
// 0, so cells and rows keep the same size on both sides of zero.
int Fl(double v) { return static_cast<int>(std::floor(v)); }
// Folds the seed's upper 32 bits into the lower ones so both halves change the result: s = 2^32
// gives 1.
std::uint32_t Seed32(std::uint64_t s) { return static_cast<std::uint32_t>(s ^ (s >> 32)); }

// Every sample picture is 24 bits per pixel.
Bitmap NewPicture(int w, int h) { return Bitmap(w, h, PixelFormat::Bits24); }

Colour Grain(Colour c, int x, int y, std::uint32_t seed, double amount) {
    return Add(c, static_cast<int>(amount * Noise(x, y, seed)));
}

// A soft shadow on the ground under standing things.
void GroundShadow(Canvas& cv, double cx, double cy, double rx, double ry) {
    // The colour factor runs from 0.85 where nx and ny are zero up to 1.0 where nx² + ny² reaches
    // 1, so the shadow is darkest in its middle.
    cv.FillEllipse(cx, cy, rx, ry, [](int, int, double nx, double ny) {
        return Scale(Colour{120, 122, 112}, 0.85 + 0.15 * (nx * nx + ny * ny));
    });
}

}  // namespace

// -------------------------------------------------------------------------
// Floors

namespace {

// a and b are the point's floor coordinates along the cell's two edges, from 0 to 22; x and y are
// the pixel, used for per-pixel noise. A texture number not listed below falls to the chequer
// tiles.
Colour FloorTexel(int texture, double a, double b, int x, int y, std::uint32_t seed) {
    const double n = Noise(x, y, seed);
    switch (texture) {
    case 0: {  // flagstones, 11 units square
        // Each stone takes one noise value from its cell indices, so a whole stone shares a tone;
        // joints are the first unit of every 11, two stones to a 22-unit side.
        const int ca = Fl(a / 11), cb = Fl(b / 11);
        if (std::fmod(a, 11) < 1 || std::fmod(b, 11) < 1) return {82, 80, 76};
        return Add(Colour{136, 132, 124}, static_cast<int>(14 * Noise(ca, cb, seed + 7) + 6 * n));
    }
    case 1: {  // grass
        const double blade = Noise(x, y, seed + 1);
        // Noise above 0.72 gives dark blades and below -0.85 light ones; everything between is the
        // base green with grain.
        if (blade > 0.72) return {52, 102, 40};
        if (blade < -0.85) return {118, 166, 72};
        return Add(Colour{74, 130, 54}, static_cast<int>(12 * n));
    }
    case 2:  // dirt with pebbles
        // Halving x and y before the noise makes each pebble cover 2 by 2 pixels.
        if (Noise(x / 2, y / 2, seed + 2) > 0.9) return {150, 140, 124};
        return Add(Colour{122, 88, 58}, static_cast<int>(12 * n));
    case 3:  // sand with ripples
        return Add(Colour{212, 190, 134}, static_cast<int>(6 * n + 9 * std::sin(a * 0.9 + b * 0.2)));
    case 4: {  // planks running along a
        // Planks are 5.5 units wide, four to a cell, with a dark gap in the first 0.8 of each; the
        // grain line is offset per plank and wanders with noise every 6 units along a.
        const int plank = Fl(b / 5.5);
        if (std::fmod(b, 5.5) < 0.8) return {82, 56, 34};
        const double grainLine = std::sin(a * 0.7 + plank * 2.1 + 2 * Noise(plank, Fl(a / 6), seed));
        return Add(Scale(Colour{148, 100, 58}, 0.9 + 0.08 * Noise(plank, 0, seed)), static_cast<int>(9 * grainLine + 3 * n));
    }
    case 5: {  // marble with veins
        // Veins are where the sine is within 0.1 of zero; seed & 7 shifts the inner sine's phase,
        // so different seeds move the veins.
        const double v = std::sin(a * 0.35 + b * 0.15 + 2.5 * std::sin(b * 0.25 + (seed & 7)));
        if (std::abs(v) < 0.1) return {150, 146, 142};
        return Add(Colour{222, 216, 206}, static_cast<int>(4 * n));
    }
    case 6: {  // cobblestones, three to a side
        const double size = 22.0 / 3;
        const int ca = Fl(a / size), cb = Fl(b / size);
        const double da = std::fmod(a, size) / size - 0.5, db = std::fmod(b, size) / size - 0.5;
        // d mixes the square distance from the stone's centre (weight 0.6) with the round one
        // (0.4), both doubled so an edge midpoint reaches 1. At da = 0.5, db = 0, d = 0.6 + 0.4 =
        // 1 and is mortar; at da = db = 0.35, d ≈ 0.42 + 0.40 = 0.82 and is still stone.
        const double d = 2 * std::max(std::abs(da), std::abs(db)) * 0.6 + 2 * std::hypot(da, db) * 0.4;
        if (d > 0.86) return {70, 66, 60};
        return Add(Scale(Colour{122, 116, 108}, 1.12 - 0.3 * d - 0.06 * (da + db)),
                   static_cast<int>(12 * Noise(ca, cb, seed) + 4 * n));
    }
    case 7: {  // water
        const double wave = std::sin(a * 0.7 + b * 0.35 + (seed & 3));
        // Only crests above 0.93 get the light highlight; seed & 3 shifts the waves' phase by up
        // to 3 radians.
        if (wave > 0.93) return {124, 172, 222};
        return Add(Colour{44, 92, 170}, static_cast<int>(16 * wave + 4 * n));
    }
    case 8: {  // lava under a cracked crust
        const double size = 22.0 / 3;
        // Each row Fl(b) shifts the crust cells along a by its own noise, so cracks jog from row
        // to row. Lava shows where the point lies more than 0.4 of a cell from the centre, a band
        // of 0.1 × 22/3 ≈ 0.73 units on each side of a cell edge.
        const double da = std::fmod(a + 1.7 * Noise(Fl(b), 0, seed), size) / size - 0.5, db = std::fmod(b, size) / size - 0.5;
        if (std::max(std::abs(da), std::abs(db)) > 0.4) return Add(Colour{250, 130, 30}, static_cast<int>(20 * n));
        return Add(Colour{72, 44, 34}, static_cast<int>(10 * n));
    }
    case 9:  // snow
        // The snow darkens by a quarter step per unit of a + b, so the far corner (a + b = 44) is
        // 11 steps darker than the near one.
        return Add(Colour{228, 233, 242}, static_cast<int>(5 * n - (a + b) * 0.25));
    case 10:  // carpet with a border
        // The border is the outer 3 units of each edge; inside it, points whose |a − 11| + |b −
        // 11| truncates to a multiple of 4 form diamond rings, e.g. a = 13, b = 13 gives 4.
        if (a < 3 || a > 19 || b < 3 || b > 19) return Add(Colour{200, 160, 62}, static_cast<int>(5 * n));
        if (static_cast<int>(std::abs(a - 11) + std::abs(b - 11)) % 4 == 0) return {190, 150, 64};
        return Add(Colour{150, 32, 42}, static_cast<int>(6 * n));
    default: {  // tiles in a chequer
        if (std::fmod(a, 5.5) < 0.6 || std::fmod(b, 5.5) < 0.6) return {96, 90, 84};
        // Squares are 5.5 units, four to a side; dark ones are those whose cell indices sum to an
        // odd number.
        const bool dark = (Fl(a / 5.5) + Fl(b / 5.5)) % 2 != 0;
        return Add(dark ? Colour{112, 72, 52} : Colour{184, 172, 150}, static_cast<int>(4 * n));
    }
    }
}

}  // namespace

Bitmap DrawFloor(const Style& s) {
    Bitmap pic = NewPicture(44, 44);
    Canvas cv(pic);
    const Iso iso{22, 0};
    const std::uint32_t seed = Seed32(s.seed);
    // The diamond is the floor cell's four corners projected by iso; the callback turns each pixel
    // back into floor coordinates.
    cv.FillPolygon({iso.P(0, 0), iso.P(22, 0), iso.P(22, 22), iso.P(0, 22)}, [&](int x, int y) {
        // These lines invert x = 22 + a − b, y = a + b at the pixel's centre: pixel (21, 21) gives
        // sum 21.5 and diff −0.5, so a = 10.5 and b = 11, the middle of the cell.
        const double sum = y + 0.5, diff = x + 0.5 - 22;
        // s.shape picks the texture and s.colour tints the texel after it is chosen.
        return Tint(FloorTexel(s.shape, (sum + diff) / 2, (sum - diff) / 2, x, y, seed), s.colour);
    });
    return pic;
}

// -------------------------------------------------------------------------
// Walls, doors, roofs, stairs

namespace {

// Wall surfaces in face coordinates: u along the wall, v up from the ground.
Colour WallTexel(int texture, Colour c, double u, double v, std::uint32_t seed) {
    // Noise is sampled at half-unit steps: x and y are u and v doubled.
    const int x = Fl(u * 2), y = Fl(v * 2);
    switch (texture) {
    case 0: {  // cut stone blocks in staggered courses
        const int row = Fl(v / 8);
        // Courses are 8 units high and blocks 11 long; odd courses shift by half a block so the
        // joints stagger, and each block takes one noise value from its course and block index.
        const double along = u + (row % 2) * 5.5;
        if (std::fmod(v, 8) < 1 || std::fmod(along, 11) < 1) return Scale(c, 0.6);
        return Grain(Scale(c, 1 + 0.1 * Noise(row, Fl(along / 11), seed)), x, y, seed, 6);
    }
    case 1: {  // bricks
        const int row = Fl(v / 4);
        // Bricks are 7 by 4 units with a half-brick shift on odd rows and a light mortar of fixed
        // colour.
        const double along = u + (row % 2) * 3.5;
        if (std::fmod(v, 4) < 0.8 || std::fmod(along, 7) < 0.8) return {176, 170, 156};
        return Grain(Scale(c, 1 + 0.12 * Noise(row, Fl(along / 7), seed)), x, y, seed, 5);
    }
    case 2:  // upright boards
        // A dark seam every 4.4 units gives five boards to a 22-unit wall; each board gets its own
        // sine shade from its index.
        if (std::fmod(u, 4.4) < 0.7) return Scale(c, 0.55);
        return Grain(Scale(c, 1 + 0.06 * std::sin(v * 0.6 + Fl(u / 4.4) * 1.7)), x, y, seed, 4);
    case 3: {  // plaster in a timber frame
        // The frame is a post within 2 units of each end, a rail at the foot of every 28-unit
        // panel, and a brace where the height in the panel is near 1.2u + 2: at u = 10 the brace
        // crosses near v = 14.
        const bool beam = u < 2 || u > 20 || std::fmod(v, 28) < 2.5 || std::abs(std::fmod(v, 28) - (u * 1.2 + 2)) < 1.4;
        if (beam) return Grain(Colour{92, 62, 40}, x, y, seed, 4);
        return Grain(c, x, y, seed, 4);
    }
    default: {  // logs
        // f runs from −0.5 to 0.5 across each 6-unit log, so the shade 1.05 − 1.2f² falls from
        // 1.05 at a log's middle to 0.75 at its edges, with 0.3 more off in the lowest half unit
        // as the gap.
        const double f = std::fmod(v, 6) / 6 - 0.5;
        return Grain(Scale(c, 1.05 - 1.2 * f * f - (std::fmod(v, 6) < 0.5 ? 0.3 : 0)), x, y, seed, 5);
    }
    }
}

// One wall slab along a (face b = 3 visible) or along b (face a = 3 visible).
template <class Face>
void WallSlab(Canvas& cv, const Iso& iso, bool alongB, double len, double h, Colour top, Face&& face) {
    // The slab is 3 units thick and len long. The long face gets u as it is; the 3-unit end face
    // is passed u + 19, so it repeats the last 3 units of the long face, 19 to 22. Along b both
    // faces are shaded 0.8; along a the long face keeps full light and the end 0.7.
    const auto topShade = [&](double, double) { return top; };
    if (alongB) {
        IsoBox(
            cv, iso, 0, 3, 0, len, 0, h, topShade, [&](double a, double v) { return Scale(face(a + 19, v), 0.8); },
            [&](double b, double v) { return Scale(face(b, v), 0.8); });
    } else {
        IsoBox(
            cv, iso, 0, len, 0, 3, 0, h, topShade, [&](double a, double v) { return face(a, v); },
            [&](double b, double v) { return Scale(face(b + 19, v), 0.7); });
    }
}

}  // namespace

Bitmap DrawWall(const Style& s) {
    Rng rng(s.seed);
    // The first draw picks the orientation and the second the height, so reordering these calls
    // changes every wall drawn from a given seed.
    const bool alongB = (rng.Next() & 1) != 0;
    // Shape 4 is a low wall of 24 units and takes no second draw; other shapes are 56 plus
    // rng.Int(0, 8).
    const double h = s.shape == 4 ? 24 : 56 + rng.Int(0, 8);
    // The picture is the 44-row ground diamond plus the wall's height plus 2 rows, and iso's
    // origin sits h + 2 rows down: for h = 60 the picture is 106 rows with the origin at row 62.
    const int height = 44 + static_cast<int>(h) + 2;
    Bitmap pic = NewPicture(44, height);
    Canvas cv(pic);
    const Iso iso{22, height - 44.0};
    const std::uint32_t seed = Seed32(s.seed);
    const Colour top = Scale(s.colour, 1.2);
    // Shape 3 ignores orientation and texture: an 8-unit square block 6 units taller than the
    // wall.
    if (s.shape == 3) {  // a pillar
        IsoBlock(cv, iso, 7, 15, 7, 15, 0, h + 6, s.colour, seed, 8);
        return pic;
    }
    const auto face = [&](double u, double v) -> Colour {
        // Shape 2 cuts a window from u 6 to 16 and from 40 % to 82 % of the height; for h = 60
        // that is v 24 to 49.2.
        if (s.shape == 2 && u > 6 && u < 16 && v > h * 0.4 && v < h * 0.82) {  // a window
            // The frame is 1.5 units on each side, with a mullion at u = 11 and a transom at
            // 0.61h, halfway up the window.
            const bool frame = u < 7.5 || u > 14.5 || v < h * 0.4 + 1.5 || v > h * 0.82 - 1.5 || std::abs(u - 11) < 0.7 ||
                               std::abs(v - h * 0.61) < 0.7;
            if (frame) return {110, 76, 46};
            const double t = (v - h * 0.4) / (h * 0.42);
            // t runs 0 to 1 up the glass; the pale streak follows u = 8 + 6t across it, and the
            // rest blends between two blues by t.
            return std::abs(u - 8 - t * 6) < 1 ? Colour{170, 196, 214} : Mix(Colour{52, 66, 92}, Colour{104, 128, 160}, t);
        }
        // Other shapes use s.texture; any texture above 3 draws logs.
        return WallTexel(s.texture, s.colour, u, v, seed);
    };
    WallSlab(cv, iso, alongB, 22, h, top, face);
    return pic;
}

Bitmap DrawDoor(const Style& s) {
    Rng rng(s.seed);
    const bool alongB = (rng.Next() & 1) != 0;
    // A door is always 58 units high, so the picture is 104 rows; the seed only picks the
    // orientation and the grain.
    const double h = 58;
    const int height = 44 + static_cast<int>(h) + 2;
    Bitmap pic = NewPicture(44, height);
    Canvas cv(pic);
    const Iso iso{22, height - 44.0};
    const std::uint32_t seed = Seed32(s.seed);
    const bool barred = s.shape == 1;
    const auto face = [&](double u, double v) -> Colour {
        // Everything outside u 3 to 19, or above v 46, is the stone frame around the opening.
        if (u < 3 || u > 19 || v > 46) return Grain(Colour{132, 128, 120}, Fl(u * 2), Fl(v * 2), seed, 8);  // stone frame
        if (barred) {
            // Bars stand every 4 units from u = 3 and cross every 9 units up; the gaps show a
            // fixed dark colour.
            if (std::fmod(u - 3, 4) < 1.2 || std::fmod(v, 9) < 1.2) return {70, 72, 78};
            return {40, 34, 30};  // the dark beyond the bars
        }
        // Without bars: iron bands at v 10 and 36, a ring handle of radius 1.6 at (16, 23), then
        // plank seams every 4 units.
        if (std::abs(v - 10) < 1.2 || std::abs(v - 36) < 1.2) return {66, 66, 72};  // iron bands
        if (std::hypot(u - 16, v - 23) < 1.6) return {200, 170, 70};                // ring handle
        if (std::fmod(u - 3, 4) < 0.6) return Scale(s.colour, 0.55);
        return Grain(s.colour, Fl(u * 2), Fl(v * 2), seed, 5);
    };
    WallSlab(cv, iso, alongB, 22, h, Colour{150, 146, 138}, face);
    return pic;
}

Bitmap DrawRoof(const Style& s) {
    // Shapes 0 and 1 rise one unit per unit, shape 2 and above half a unit; odd shapes slope along
    // b.
    const double k = s.shape < 2 ? 1.0 : 0.5;  // slope
    const bool alongB = s.shape % 2 != 0;
    // Room above the diamond is the ridge's height 22k: 67 rows for the steep roof, 56 for the low
    // one.
    const int height = 44 + static_cast<int>(22 * k) + 1;
    Bitmap pic = NewPicture(44, height);
    Canvas cv(pic);
    const Iso iso{22, 22 * k};
    const std::uint32_t seed = Seed32(s.seed);
    // Height is k(22 − a), or k(22 − b) along b: the ridge is at 0, the eaves at 22.
    const auto corner = [&](double a, double b) { return iso.P(a, b, k * (22 - (alongB ? b : a))); };
    cv.FillPolygon({corner(0, 0), corner(22, 0), corner(22, 22), corner(0, 22)}, [&](int x, int y) {
        const double dx = x + 0.5 - iso.ox, dy = y + 0.5 - iso.oy;
        // Invert the projection on the sloped plane: t runs down the slope, w across it.
        const double t = alongB ? (dy - dx + 22 * k) / (2 + k) : (dy + dx + 22 * k) / (2 + k);
        const double w = alongB ? dx + t : t - dx;
        // The last 1.2 units before the eaves are a board of fixed colour.
        if (t > 20.8) return Colour{84, 60, 40};  // eaves board
        // Tile rows are 4 units down the slope, tiles 6 across with a shift of 3 on odd rows; each
        // row brightens from 0.85 to 1.1 toward its lower edge, and its lowest 15 % and the seams
        // between tiles are darkened.
        const int row = Fl(t / 4);
        const double across = w + (row % 2) * 3;
        const double inRow = std::fmod(t, 4) / 4;
        Colour c = Scale(s.colour, (0.85 + 0.25 * inRow) * (1 + 0.1 * Noise(row, Fl(across / 6), seed)));
        if (inRow > 0.85 || std::fmod(across, 6) < 0.6) c = Scale(c, 0.6);
        return Grain(c, x, y, seed, 4);
    });
    return pic;
}

Bitmap DrawStairs(const Style& s) {
    Bitmap pic = NewPicture(44, 44 + 26);
    Canvas cv(pic);
    const Iso iso{22, 26};
    const std::uint32_t seed = Seed32(s.seed);
    const bool alongB = s.shape == 1;
    // Step k runs from 0 to 22 − 5.5k along its axis and from 6k to 6k + 6 up, so the top step is
    // 5.5 long at height 18 to 24, within the 26 rows kept above the diamond.
    for (int k = 0; k < 4; ++k) {
        const double end = 22 - 5.5 * k;
        if (alongB)
            IsoBlock(cv, iso, 0, 22, 0, end, 6.0 * k, 6.0 * (k + 1), s.colour, seed, 6);
        else
            IsoBlock(cv, iso, 0, end, 0, 22, 6.0 * k, 6.0 * (k + 1), s.colour, seed, 6);
    }
    return pic;
}

// -------------------------------------------------------------------------
// Trees, plants, rocks

namespace {

// A trapezoid 0.7 of width at the top and the full width at the foot; the shade falls from left to
// right, and the noise uses py / 4 so bark streaks run four pixels tall.
void Trunk(Canvas& cv, double x, double yTop, double yBottom, double width, Colour bark, std::uint32_t seed) {
    cv.FillPolygon({{x - width * 0.35, yTop}, {x + width * 0.35, yTop}, {x + width * 0.5, yBottom}, {x - width * 0.5, yBottom}},
                   [&](int px, int py) {
                       const double across = (px + 0.5 - x) / width;
                       return Add(Scale(bark, 1.1 - 0.6 * across - 0.2 * std::abs(across)),
                                  static_cast<int>(12 * Noise(px, py / 4, seed)));
                   });
}

void Leaves(Canvas& cv, Rng& rng, double cx, double cy, double r, Colour leaf, int clusters, std::uint32_t seed) {
    // Each cluster takes four rng draws (angle, distance up to 0.55r, radius 0.4r to 0.6r, shade
    // factor), so the cluster count shifts every later draw. Clusters lower and further right are
    // darker by 0.15 of their offset over r.
    for (int i = 0; i < clusters; ++i) {
        const double ang = rng.Real(0, 2 * kPi), dist = rng.Real(0, r * 0.55);
        const double rr = r * rng.Real(0.4, 0.6);
        const double px = cx + std::cos(ang) * dist, py = cy + std::sin(ang) * dist * 0.8;
        const Colour c = Scale(leaf, rng.Real(0.8, 1.1) * (1.0 - 0.15 * (px - cx + py - cy) / r));
        cv.Ball(px, py, rr, rr * 0.85, c, seed + static_cast<std::uint32_t>(i), 22);
    }
}

void Branch(Canvas& cv, Rng& rng, Pt from, double angle, double len, double width, Colour bark, int depth) {
    // y is subtracted because picture rows grow downward, so an angle of π/2 points straight up.
    const Pt to{from.x + std::cos(angle) * len, from.y - std::sin(angle) * len};
    cv.Line(from, to, width, bark);
    if (depth == 0) return;
    // Each level splits into two branches turned 0.3 to 0.6 radians either way, at 70 % of the
    // length and 65 % of the width; depth 4 draws 1 + 2 + 4 + 8 + 16 = 31 segments.
    Branch(cv, rng, to, angle + rng.Real(0.3, 0.6), len * 0.7, width * 0.65, bark, depth - 1);
    Branch(cv, rng, to, angle - rng.Real(0.3, 0.6), len * 0.7, width * 0.65, bark, depth - 1);
}

}  // namespace

Bitmap DrawTree(const Style& s) {
    Rng rng(s.seed);
    static constexpr std::array<std::array<int, 2>, 3> kSizes{{{44, 80}, {70, 112}, {96, 148}}};
    // The size is the first draw from rng, before any Leaves or strands draw theirs.
    const auto size = kSizes[static_cast<std::size_t>(rng.Int(0, 2))];
    const int w = size[0], h = size[1];
    Bitmap pic = NewPicture(w, h);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    // The ground line is 6 rows above the picture's bottom; shape 2 gets pale bark.
    const double cx = w / 2.0, ground = h - 6.0;
    const Colour bark = s.shape == 2 ? Colour{200, 198, 188} : Colour{104, 72, 46};
    GroundShadow(cv, cx + 3, ground, w * 0.3, w * 0.12);
    switch (s.shape) {
    case 1:    // pine
    case 5: {  // cedar
        Trunk(cv, cx, ground - h * 0.3, ground, w * 0.1, bark, seed);
        const int tiers = 4;
        for (int t = 0; t < tiers; ++t) {
            // Four overlapping tiers, each 30 % of the height tall, start 17 % apart and widen by
            // 0.08w each. For w = 70, h = 112 the top tier spans rows 4.5 to 38.1 with half-width
            // 14, the lowest rows 61.6 to 95.2 with half-width 30.8.
            const double top = h * (0.04 + 0.17 * t), bottom = top + h * 0.3, half = w * (0.2 + 0.08 * t);
            cv.FillPolygon({{cx, top}, {cx + half, bottom}, {cx - half, bottom}}, [&](int x, int y) {
                const double across = (x + 0.5 - cx) / half;
                return Grain(Scale(s.colour, 1.05 - 0.3 * across + 0.1 * (y - top) / (bottom - top)), x, y, seed, 16);
            });
        }
        break;
    }
    case 3:  // willow: a crown with hanging strands
        Trunk(cv, cx, ground - h * 0.55, ground, w * 0.12, bark, seed);
        Leaves(cv, rng, cx, h * 0.3, w * 0.45, s.colour, 6, seed);
        // Fourteen strands hang from the crown's height, 0.3h, down to between 0.55h and 0.75h.
        for (int i = 0; i < 14; ++i) {
            const double x = cx + rng.Real(-0.42, 0.42) * w;
            cv.Line({x, h * 0.3}, {x + rng.Real(-2, 2), h * rng.Real(0.55, 0.75)}, 1.6, Scale(s.colour, rng.Real(0.7, 1.0)));
        }
        break;
    case 6: {  // palm: a leaning ringed trunk and fronds
        const Pt top{cx + w * 0.12, h * 0.22};
        // The trunk is 12 segments on a curve whose x grows with t², so the lean grows toward the
        // top; alternate segments are darker as rings, and the width tapers from 1.2 to about 0.83
        // of 0.09w.
        for (int i = 0; i < 12; ++i) {
            const double t0 = i / 12.0, t1 = (i + 1) / 12.0;
            const auto at = [&](double t) { return Pt{cx + (top.x - cx) * t * t, ground + (top.y - ground) * t}; };
            cv.Line(at(t0), at(t1), w * 0.09 * (1.2 - 0.4 * t0), i % 2 ? bark : Scale(bark, 0.8));
        }
        for (int f = 0; f < 7; ++f) {
            // Seven fronds fan from −0.1π to 1.1π in steps of 0.2π; each tip is pushed 0.18w down
            // so the fronds droop.
            const double ang = -kPi * 0.1 + f * kPi * 1.2 / 6;
            const Pt tip{top.x + std::cos(ang) * w * 0.42, top.y - std::sin(ang) * w * 0.2 + w * 0.18};
            const Pt mid{(top.x + tip.x) / 2, (top.y + tip.y) / 2 - w * 0.08};
            cv.FillPolygon({top, mid, tip, {mid.x, mid.y + 4}}, [&](int x, int y) { return Grain(s.colour, x, y, seed, 18); });
        }
        break;
    }
    case 7:  // dead tree
        // A dead tree is only branches grown straight up from the ground, in a fixed colour that
        // ignores s.colour.
        Branch(cv, rng, {cx, ground}, kPi / 2, h * 0.3, w * 0.12, Colour{112, 96, 82}, 4);
        break;
    // Every shape not listed above, including 0, 2 and 4, draws a broadleaf tree.
    default:  // broadleaf trees: oak, birch, maple
        Trunk(cv, cx, ground - h * 0.55, ground, w * 0.14, bark, seed);
        if (s.shape == 2) {  // birch bark marks
            // Six dark marks, 2 rows tall, every 0.08h up the trunk from 0.06h.
            for (int i = 0; i < 6; ++i)
                cv.Rect(cx - w * 0.05, ground - h * (0.08 * i + 0.06), cx + w * 0.03, ground - h * (0.08 * i + 0.06) + 2,
                        {60, 56, 50});
        }
        Leaves(cv, rng, cx, h * 0.34, w * 0.48, s.colour, 9, seed);
        break;
    }
    return pic;
}

Bitmap DrawPlant(const Style& s) {
    Rng rng(s.seed);
    Bitmap pic = NewPicture(44, 50);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    // Bush, fern, cactus and reeds use fixed colours only; flowers and mushrooms take s.colour for
    // petals and caps.
    const Colour green{70, 130, 52};
    switch (s.shape) {
    case 0:  // bush
        GroundShadow(cv, 24, 42, 16, 5);
        Leaves(cv, rng, 22, 30, 20, green, 7, seed);
        break;
    case 1:  // fern
        for (int i = 0; i < 9; ++i) {
            // Nine fronds fan from 0.1π to 0.9π, 20 pixels out and 30 up from the root at (22,
            // 46).
            const double ang = kPi * (0.1 + 0.8 * i / 8);
            cv.Line({22, 46}, {22 + std::cos(ang) * 20, 46 - std::sin(ang) * 30}, 2.5, Scale(green, rng.Real(0.8, 1.1)));
        }
        break;
    case 2:  // flowers
        for (int i = 0; i < 7; ++i) {
            const double x = rng.Real(8, 36), y = rng.Real(14, 34);
            cv.Line({x, y}, {x + rng.Real(-3, 3), 46}, 1.5, green);
            cv.Ball(x, y, 3.2, 3.2, s.colour);
            cv.Ball(x, y, 1.2, 1.2, {230, 200, 60});
        }
        break;
    case 3:  // mushrooms
        for (int i = 0; i < 3; ++i) {
            // Three mushrooms 10 pixels apart with caps of radius 8, 7 and 6; the middle one
            // stands 6 pixels lower.
            const double x = 12 + i * 10, y = 34 + (i % 2) * 6, r = 8 - i;
            cv.Rect(x - 2, y - 2, x + 2, y + 8, {226, 214, 190});
            cv.Ball(x, y - 2, r, r * 0.6, s.colour);
            cv.Ball(x - r * 0.3, y - 4, 1.5, 1.2, {236, 232, 224});
        }
        break;
    case 4:  // cactus
        cv.Line({22, 48}, {22, 8}, 9, green);
        cv.Line({22, 30}, {12, 30}, 6, green);
        cv.Line({13, 32}, {13, 18}, 6, green);
        cv.Line({22, 24}, {31, 24}, 6, green);
        cv.Line({30, 26}, {30, 14}, 6, green);
        break;
    default:  // reeds
        // Twelve stalks from the foot at row 48 to tips between rows 4 and 20, then two cattail
        // heads.
        for (int i = 0; i < 12; ++i) {
            const double x = rng.Real(10, 34);
            cv.Line({x, 48}, {x + rng.Real(-4, 4), rng.Real(4, 20)}, 1.6, Scale(Colour{120, 140, 70}, rng.Real(0.8, 1.1)));
        }
        cv.Ball(20, 10, 2, 5, {110, 74, 44});
        cv.Ball(28, 14, 2, 5, {110, 74, 44});
        break;
    }
    return pic;
}

Bitmap DrawRock(const Style& s) {
    Rng rng(s.seed);
    // Shape 1 is a larger picture, 70 by 56; every other shape uses 44 by 40.
    const bool big = s.shape == 1;
    Bitmap pic = NewPicture(big ? 70 : 44, big ? 56 : 40);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    // A rock is a nine-point outline whose radius is jittered to 75–100 % per point and squashed
    // to 70 % vertically, lit from the upper left by 1.1 − 0.35(nx + ny). Each rock takes nine rng
    // draws.
    const auto rock = [&](double cx, double cy, double r) {
        std::array<Pt, 9> pts{};
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const double ang = 2 * kPi * static_cast<double>(i) / pts.size(), rr = r * rng.Real(0.75, 1.0);
            pts[i] = {cx + std::cos(ang) * rr, cy + std::sin(ang) * rr * 0.7};
        }
        cv.FillPolygon(pts, [&](int x, int y) {
            const double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
            return Grain(Scale(s.colour, 1.1 - 0.35 * (nx + ny)), x, y, seed, 10);
        });
    };
    // Shape 3 draws four crystals with no rng draws: pointed prisms 5 pixels apart whose tops
    // alternate between rows 6 and 14, lighter left of their centre line.
    if (s.shape == 3) {  // crystal cluster
        for (int i = 0; i < 4; ++i) {
            const double x = 14 + i * 5, top = 6 + (i % 2) * 8;
            cv.FillPolygon({{x, top}, {x + 5, top + 6}, {x + 5, 36}, {x - 5, 36}, {x - 5, top + 6}},
                           [&](int px, int) { return Scale(s.colour, px < x ? 1.15 : 0.8); });
        }
        return pic;
    }
    if (s.shape == 2) {
        // Shape 2 is a heap of five small rocks at random places.
        for (int i = 0; i < 5; ++i) rock(rng.Real(12, 32), rng.Real(18, 30), rng.Real(6, 9));
    } else {
        // Other shapes draw one rock centred at 55 % of the height with radius 0.42 of the width:
        // 18.48 pixels in the 44-pixel picture.
        rock(pic.Width() / 2.0, pic.Height() * 0.55, pic.Width() * 0.42);
    }
    return pic;
}

// -------------------------------------------------------------------------
// Furniture and containers

Bitmap DrawFurniture(const Style& s) {
    Bitmap pic = NewPicture(44, 80);
    Canvas cv(pic);
    // The origin leaves 36 rows above the ground diamond for the tall pieces: the bookshelf and
    // throne back reach 40 units.
    const Iso iso{22, 36};
    const std::uint32_t seed = Seed32(s.seed);
    const Colour wood = s.colour;
    // legs puts four 2-by-2 posts at the corners of the box a0..a1 by b0..b1: legs(6, 16, 6, 16,
    // 10) stands them at 6 to 8 and 14 to 16 on both axes, 10 units tall.
    const auto legs = [&](double a0, double a1, double b0, double b1, double hgt) {
        for (double a : {a0, a1 - 2})
            for (double b : {b0, b1 - 2}) IsoBlock(cv, iso, a, a + 2, b, b + 2, 0, hgt, Scale(wood, 0.8), seed);
    };
    switch (s.shape) {
    case 0:  // chair
        legs(6, 16, 6, 16, 10);
        IsoBlock(cv, iso, 6, 16, 6, 16, 10, 12, wood, seed);
        // The chair back stands on the seat along its a = 6 edge, from height 12 to 28.
        IsoBlock(cv, iso, 6, 8, 6, 16, 12, 28, wood, seed);
        break;
    case 1:  // stool
        legs(8, 14, 8, 14, 9);
        IsoBlock(cv, iso, 7, 15, 7, 15, 9, 11, wood, seed);
        break;
    case 2:  // bench
        legs(2, 20, 8, 14, 8);
        IsoBlock(cv, iso, 1, 21, 8, 14, 8, 10, wood, seed);
        break;
    case 3:  // table
        legs(3, 19, 3, 19, 14);
        IsoBlock(cv, iso, 2, 20, 2, 20, 14, 17, wood, seed);
        break;
    case 4:  // desk with drawers
        IsoBlock(cv, iso, 3, 19, 6, 16, 0, 15, Scale(wood, 0.9), seed);
        IsoBlock(cv, iso, 2, 20, 5, 17, 15, 17, wood, seed);
        // Two knobs on the b = 16 face at heights 4 and 10, one per drawer.
        for (double z : {4.0, 10.0}) cv.Ball(iso.P(12, 16, z).x, iso.P(12, 16, z).y, 1.2, 1.2, {200, 170, 70});
        break;
    case 5:  // bed
        // Drawn in this order, each over the last: frame, mattress, a blanket from a = 8, a pillow
        // at the head, then the headboard along a = 0 up to 20.
        IsoBlock(cv, iso, 0, 22, 4, 18, 0, 8, wood, seed);
        IsoBlock(cv, iso, 1, 21, 5, 17, 8, 11, {224, 222, 210}, seed, 3);
        IsoBlock(cv, iso, 8, 21, 5, 17, 11, 12, {70, 90, 150}, seed, 4);
        IsoBlock(cv, iso, 1, 6, 6, 16, 11, 14, {236, 234, 226}, seed, 2);
        IsoBlock(cv, iso, 0, 2, 4, 18, 0, 20, wood, seed);
        break;
    case 6: {  // bookshelf with book spines on its front
        static constexpr std::array<Colour, 5> kSpines{
            {{140, 40, 40}, {40, 70, 130}, {60, 110, 50}, {150, 120, 50}, {90, 50, 100}}};
        IsoBox(
            cv, iso, 8, 14, 1, 21, 0, 40, [&](double, double) { return Scale(wood, 1.15); },
            [&](double a, double) { return Scale(wood, a < 9 ? 0.8 : 0.95); },
            [&](double b, double z) -> Colour {
                // Shelf boards are the first 1.5 of every 10 units up, with sides at b < 1.5 and b
                // > 19.5. Between them book = Fl(b / 1.6) + 7 per shelf picks the spine colour,
                // and a book's top 1.5, 2.5 or 3.5 units stay dark by book % 3: b = 5, z = 23
                // gives book 17, dark above 6.5, colour 17 % 5 = 2.
                if (b < 1.5 || b > 19.5 || std::fmod(z, 10) < 1.5) return Scale(wood, 0.85);
                const int book = Fl(b / 1.6) + 7 * Fl(z / 10);
                if (std::fmod(z, 10) > 8.5 - (book % 3)) return Scale(wood, 0.4);
                return Scale(kSpines[static_cast<std::size_t>(book) % kSpines.size()], 0.9);
            });
        break;
    }
    case 7:  // dresser
        IsoBox(
            cv, iso, 4, 16, 2, 20, 0, 24, [&](double, double) { return Scale(wood, 1.15); },
            [&](double a, double z) { return Grain(Scale(wood, 0.95), Fl(a * 2), Fl(z * 2), seed, 4); },
            [&](double b, double z) -> Colour {
                // Drawer lines every 8 units up and a split at b = 10; knobs sit where b mod 10 is
                // near 5 and z mod 8 near 4, the middle of each half-drawer.
                if (std::fmod(z, 8) < 0.8 || std::abs(b - 10) < 0.5) return Scale(wood, 0.45);
                if (std::hypot(std::fmod(b, 10) - 5, std::fmod(z, 8) - 4) < 1) return {204, 176, 80};
                return Scale(wood, 0.75);
            });
        break;
    default:  // throne
        // Any shape not listed draws the throne, in fixed colours that ignore s.colour.
        IsoBlock(cv, iso, 5, 17, 5, 17, 0, 12, {200, 164, 60}, seed);
        IsoBlock(cv, iso, 6, 16, 6, 16, 12, 14, {160, 30, 40}, seed);
        IsoBlock(cv, iso, 5, 8, 5, 17, 12, 40, {200, 164, 60}, seed);
        IsoBlock(cv, iso, 5.5, 7, 7, 15, 16, 36, {160, 30, 40}, seed);
        break;
    }
    return pic;
}

namespace {

// An upright cylinder: the body shaded across, the top an ellipse.
template <class Body>
void Cylinder(Canvas& cv, double cx, double yTop, double yBottom, double r, Colour top, Body&& body) {
    // The lower ellipse is drawn first as the body's bottom row (t = 1), then the side, then the
    // top ellipse over both. body gets nx from −1 at the left edge to 1 at the right, t from 0 at
    // yTop to 1 at yBottom, and the pixel.
    cv.FillEllipse(cx, yBottom, r, r * 0.5, [&](int x, int y, double nx, double) { return body(nx, 1.0, x, y); });
    cv.FillPolygon({{cx - r, yTop}, {cx + r, yTop}, {cx + r, yBottom}, {cx - r, yBottom}},
                   [&](int x, int y) { return body((x + 0.5 - cx) / r, (y + 0.5 - yTop) / (yBottom - yTop), x, y); });
    cv.FillEllipse(cx, yTop, r, r * 0.5, [&](int x, int y, double nx, double ny) {
        // The top's grain uses the fixed noise seed 3, so it is the same for every style seed.
        return Add(Scale(top, 1.05 - 0.15 * (nx + ny)), static_cast<int>(4 * Noise(x, y, 3)));
    });
}

// Lit from the left: nx = −1 gives 1.1, nx = 0 gives 1.0 and nx = 1 gives 0.4.
Colour RoundShade(Colour c, double nx) { return Scale(c, 1.0 - 0.35 * nx - 0.25 * nx * nx); }

}  // namespace

Bitmap DrawContainer(const Style& s) {
    Bitmap pic = NewPicture(44, 50);
    Canvas cv(pic);
    const Iso iso{22, 6};
    const std::uint32_t seed = Seed32(s.seed);
    const Colour wood = s.colour;
    switch (s.shape) {
    case 0:    // barrel
    case 5: {  // keg, a small barrel
        // Shape 0 is the barrel (radius 13, top at row 10), shape 5 the keg (radius 9, top at row
        // 24); both end at row 42.
        const double r = s.shape == 0 ? 13 : 9, top = s.shape == 0 ? 10 : 24;
        GroundShadow(cv, 24, 44, r + 3, 4);
        Cylinder(cv, 22, top, 42, r, Scale(wood, 1.1), [&](double nx, double t, int x, int y) {
            // sin(tπ) brightens the middle of the barrel by up to 8 %; hoops are bands 0.1 wide
            // around t = 0.2 and 0.8.
            const double bulge = 1 + 0.08 * std::sin(t * kPi);
            if (std::abs(t - 0.2) < 0.05 || std::abs(t - 0.8) < 0.05) return RoundShade(Colour{90, 90, 96}, nx);
            // (nx + 1) × 5 crosses a whole number ten times across the width, giving ten staves:
            // at nx = −0.6 it is exactly 2, a seam.
            if (std::fmod((nx + 1) * 5, 1) < 0.1) return RoundShade(Scale(wood, 0.6), nx);
            return Grain(RoundShade(Scale(wood, bulge), nx), x, y, seed, 4);
        });
        break;
    }
    case 1:  // chest: a box, a lid, bands and a lock
        IsoBox(
            cv, iso, 4, 18, 7, 15, 0, 12, [&](double, double) { return Scale(wood, 1.15); },
            [&](double a, double z) -> Colour {
                // The chest's long face carries iron bands at a = 7 and 15 and a lid line at z =
                // 9, with a lock plate around a = 11, z = 7; the lid is the block from 12 to 15
                // drawn after the box.
                if (std::abs(a - 7) < 1 || std::abs(a - 15) < 1 || std::abs(z - 9) < 0.8) return {84, 84, 92};
                if (std::abs(a - 11) < 1.5 && std::abs(z - 7) < 2) return {212, 180, 70};
                return Grain(wood, Fl(a * 2), Fl(z * 2), seed, 5);
            },
            [&](double, double z) {
                return Scale(std::abs(z - 9) < 0.8 ? Colour{84, 84, 92} : wood, 0.75);
            });
        IsoBlock(cv, iso, 4, 18, 7, 15, 12, 15, Scale(wood, 1.05), seed);
        break;
    case 2:    // crate: planks and braces
    case 3: {  // wooden box, smaller
        const double lo = s.shape == 2 ? 3 : 7, hi = s.shape == 2 ? 19 : 15, z = s.shape == 2 ? 16 : 8;
        // planks(f) returns a face shader at brightness f, capturing lo, hi and z by reference and
        // f by value. uu is the position from lo, so the rim is 1.2 units on every edge and the
        // brace runs where uu ≈ v × span / z, corner to corner.
        const auto planks = [&](double f) {
            return [&, f](double u, double v) -> Colour {
                const double uu = u - lo, span = hi - lo;
                if (uu < 1.2 || uu > span - 1.2 || v < 1.2 || v > z - 1.2 || std::abs(uu - v * span / z) < 1)
                    return Scale(wood, f * 0.75);
                if (std::fmod(v, 4) < 0.5) return Scale(wood, f * 0.6);
                return Grain(Scale(wood, f), Fl(u * 2), Fl(v * 2), seed, 5);
            };
        };
        // The top face passes b − lo as v. span equals z for both sizes (16 for the crate, 8 for
        // the box), so the top is a square panel with the same rim and brace as the sides.
        IsoBox(
            cv, iso, lo, hi, lo, hi, 0, z, [&](double a, double b) { return planks(1.15)(a, b - lo); }, planks(0.95),
            planks(0.75));
        break;
    }
    case 4:  // basket: a woven cylinder
        Cylinder(cv, 22, 26, 42, 12, Colour{110, 80, 46}, [&](double nx, double t, int x, int y) {
            // Integer division by 3 makes 3-by-3 pixel checks that alternate over and under.
            const bool over = ((x / 3) + (y / 3)) % 2 == 0;
            return RoundShade(Scale(wood, over ? 1.05 : 0.8 + 0.1 * t), nx);
        });
        // The handle arches from the rim's two ends up to row 12.
        cv.Line({12, 26}, {22, 12}, 2, Scale(wood, 0.8));
        cv.Line({22, 12}, {32, 26}, 2, Scale(wood, 0.8));
        break;
    default:  // pouch
        // Any shape not listed draws the pouch: a body, a neck and a tie across it.
        cv.Ball(22, 34, 12, 11, wood, seed, 8);
        cv.FillPolygon({{17, 24}, {27, 24}, {30, 16}, {14, 16}},
                       [&](int x, int y) { return Grain(Scale(wood, 0.9), x, y, seed, 6); });
        cv.Line({16, 24}, {28, 24}, 2, {180, 150, 80});
        break;
    }
    return pic;
}

// -------------------------------------------------------------------------
// Lights and small things

namespace {

void Flame(Canvas& cv, double cx, double base, double h, double sway) {
    // The flame's body is centred 0.45h above the base and blends from the inner colour to the
    // outer as the distance from a point shifted 0.2 in ny grows to 1; the tip triangle reaches
    // 1.15h up and its point moves sideways by sway.
    cv.FillEllipse(cx + sway * 0.5, base - h * 0.45, h * 0.32, h * 0.5, [&](int, int, double nx, double ny) {
        const double d = std::hypot(nx, ny + 0.2);
        return Mix(Colour{252, 236, 120}, Colour{230, 90, 20}, std::min(1.0, d));
    });
    cv.FillPolygon({{cx - h * 0.2, base - h * 0.5}, {cx + sway, base - h * 1.15}, {cx + h * 0.2, base - h * 0.5}},
                   [&](int, int y) {
                       // The blend factor is 0 where the triangle starts, 0.5h above the base, and
                       // 0.65 at its tip.
                       return Mix(Colour{240, 120, 30}, Colour{250, 210, 80}, (base - y) / h - 0.5);
                   });
}

}  // namespace

Bitmap DrawLight(const Style& s) {
    // Shape 4, the lamp post, needs 110 rows; the rest fit in 56.
    Bitmap pic = NewPicture(44, s.shape == 4 ? 110 : 56);
    Canvas cv(pic);
    const Colour metal = s.colour;
    switch (s.shape) {
    case 0:  // lantern
        cv.Line({14, 20}, {22, 10}, 1.5, metal);
        cv.Line({22, 10}, {30, 20}, 1.5, metal);
        cv.Rect(13, 20, 31, 23, metal);
        cv.FillEllipse(22, 34, 8, 11, [](int, int, double nx, double ny) {
            return Mix(Colour{252, 232, 130}, Colour{230, 150, 40}, std::hypot(nx, ny));
        });
        for (double x : {14.0, 22.0, 30.0}) cv.Rect(x - 1, 23, x + 1, 46, metal);
        cv.Rect(13, 46, 31, 49, metal);
        break;
    case 1:  // candle
        cv.Ball(22, 50, 10, 3, {150, 150, 156});
        cv.Rect(19, 30, 25, 49, {232, 224, 190});
        // The wick is 0.8 pixels wide, from row 26 to the candle's top at row 30, under a flame
        // based at row 28.
        cv.Rect(21.6, 26, 22.4, 30, {50, 40, 30});
        Flame(cv, 22, 28, 12, 0);
        break;
    case 2:  // candelabra
        cv.Ball(22, 52, 9, 3, metal);
        cv.Line({22, 52}, {22, 30}, 2.5, metal);
        cv.Line({10, 30}, {34, 30}, 2, metal);
        for (double x : {10.0, 22.0, 34.0}) {
            cv.Rect(x - 2, 20, x + 2, 30, {232, 224, 190});
            Flame(cv, x, 20, 9, 0);
        }
        break;
    case 3:  // brazier
        cv.Line({14, 54}, {22, 38}, 2, metal);
        cv.Line({30, 54}, {22, 38}, 2, metal);
        cv.FillEllipse(22, 34, 14, 8, [&](int, int, double nx, double) { return RoundShade(metal, nx); });
        Flame(cv, 17, 32, 14, -2);
        Flame(cv, 26, 32, 18, 2);
        break;
    case 4:  // lamp post
        cv.Ball(22, 106, 8, 3, Scale(metal, 0.9));
        cv.Line({22, 106}, {22, 28}, 3.5, metal);
        cv.FillPolygon({{14, 14}, {30, 14}, {26, 30}, {18, 30}}, [](int, int y) {
            return Mix(Colour{252, 236, 140}, Colour{236, 170, 60}, (y - 14) / 16.0);
        });
        cv.FillPolygon({{12, 14}, {32, 14}, {22, 6}}, [&](int, int) { return metal; });
        break;
    default:  // torch in a wall bracket
        // Any shape not listed draws the torch in its bracket.
        cv.Line({22, 50}, {24, 24}, 4, {110, 74, 44});
        cv.Rect(19, 34, 28, 37, metal);
        Flame(cv, 24, 24, 16, 1);
        break;
    }
    return pic;
}

Bitmap DrawBottle(const Style& s) {
    Bitmap pic = NewPicture(30, 40);
    Canvas cv(pic);
    // Glass and cork are fixed colours; s.colour fills the body.
    const Colour glass{150, 176, 186}, cork{150, 110, 70};
    switch (s.shape) {
    case 0:  // round potion
        cv.Rect(12.5, 8, 17.5, 20, glass);
        cv.Rect(12, 4, 18, 9, cork);
        // The round potion's body is a ball of radius 10 under the neck, with a small highlight at
        // its upper left.
        cv.Ball(15, 27, 10, 10, s.colour);
        cv.Ball(11, 23, 2.5, 2, {226, 236, 240});
        break;
    case 1:  // tall flask
        cv.Rect(12.5, 6, 17.5, 14, glass);
        cv.Rect(12, 2, 18, 7, cork);
        // The flask body is shaded across its 16-pixel width by RoundShade of (x − 15) / 8.
        cv.FillPolygon({{12, 14}, {18, 14}, {23, 24}, {23, 38}, {7, 38}, {7, 24}},
                       [&](int x, int) { return RoundShade(s.colour, (x + 0.5 - 15) / 8); });
        cv.Rect(9, 25, 10.5, 34, {226, 236, 240});
        break;
    case 2:  // small vial
        cv.Rect(12, 14, 18, 17, cork);
        cv.FillPolygon({{12, 17}, {18, 17}, {18, 34}, {15, 37}, {12, 34}},
                       [&](int x, int) { return RoundShade(s.colour, (x + 0.5 - 15) / 3); });
        break;
    default:  // jug with a handle
        // The handle is two lines out to x = 27 on the right of the body.
        cv.Line({22, 16}, {27, 22}, 2.5, Scale(s.colour, 0.8));
        cv.Line({27, 22}, {22, 30}, 2.5, Scale(s.colour, 0.8));
        cv.Rect(11, 8, 19, 16, s.colour);
        cv.Ball(15, 27, 10, 11, s.colour);
        break;
    }
    return pic;
}

Bitmap DrawTreasure(const Style& s) {
    Rng rng(s.seed);
    Bitmap pic = NewPicture(36, 30);
    Canvas cv(pic);
    // A coin is a darker copy 1.2 rows lower as its edge, then the face on top, darkened by 0.15
    // beyond 0.75 of its radius.
    const auto coin = [&](double x, double y) {
        cv.FillEllipse(x, y + 1.2, 6, 3, [&](int, int, double, double) { return Scale(s.colour, 0.65); });
        cv.FillEllipse(x, y, 6, 3, [&](int, int, double nx, double ny) {
            return Scale(s.colour, 1.1 - 0.25 * (nx + ny) - (std::hypot(nx, ny) > 0.75 ? 0.15 : 0));
        });
    };
    switch (s.shape) {
    case 0:  // a pile of coins
        // Nine coins at random places, the last three raised 4 rows; each coin takes two rng
        // draws.
        for (int i = 0; i < 9; ++i) coin(rng.Real(8, 28), rng.Real(12, 24) - (i > 5 ? 4 : 0));
        break;
    case 1:  // a stack
        // Six coins 2.2 rows apart, the highest centred at row 13.
        for (int i = 0; i < 6; ++i) coin(18, 24 - 2.2 * i);
        break;
    case 2: {  // a cut gem
        const Pt c{18, 16};
        // The ring's last point repeats its first, so five triangles fan from c, their brightness
        // stepping from 0.7 to 1.18; the small triangle drawn last is the table facet at 1.4.
        const std::array<Pt, 6> ring{{{9, 12}, {14, 7}, {22, 7}, {27, 12}, {18, 26}, {9, 12}}};
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            const double f = 0.7 + 0.12 * static_cast<double>(i);
            cv.FillPolygon({c, ring[i], ring[i + 1]}, [&](int, int) { return Scale(s.colour, f); });
        }
        cv.FillPolygon({{14, 7}, {22, 7}, {18, 12}}, [&](int, int) { return Scale(s.colour, 1.4); });
        break;
    }
    default:  // a ring with a stone
        cv.FillEllipse(18, 18, 9, 7, [&](int, int, double nx, double ny) {
            const double d = std::hypot(nx, ny);
            // Points within 0.7 of the centre are cleared, leaving a band 30 % of the ring's
            // radius wide.
            return d < 0.7 ? kClear : Scale(Colour{210, 170, 60}, 1.1 - 0.3 * (nx + ny));
        });
        cv.Ball(18, 10, 3.5, 3, s.colour);
        break;
    }
    return pic;
}

// -------------------------------------------------------------------------
// Weapons, clothing, food, tools, books, decorations

namespace {

// A point along the picture's rising diagonal, t from 0 (lower left) to 1 (upper right),
// pushed `side` pixels across it.
Pt Diagonal(double size, double t, double side = 0) {
    // The diagonal is x + y = size with a 4-pixel margin: t = 0 is (4, size − 4). side moves along
    // (√0.5, √0.5), a unit step across the diagonal, so size 44, t = 0.5, side 8 gives about
    // (27.66, 27.66).
    const double d = std::sqrt(0.5);
    return {4 + (size - 8) * t + side * d, size - 4 - (size - 8) * t + side * d};
}

// The blade is five points: two long edges width pixels either side from t0 to 0.06 before t1,
// meeting at the point on the diagonal at t1.
void Blade(Canvas& cv, double size, double t0, double t1, double width, Colour steel) {
    cv.FillPolygon({Diagonal(size, t0, -width), Diagonal(size, t1 - 0.06, -width), Diagonal(size, t1),
                    Diagonal(size, t1 - 0.06, width), Diagonal(size, t0, width)},
                   [&](int x, int y) {
                       const double across = (x - y) / 2.0 - (Diagonal(size, 0).x - Diagonal(size, 0).y) / 2;
                       return Scale(steel, across > 0 ? 1.15 : 0.85);
                   });
}

}  // namespace

Bitmap DrawWeapon(const Style& s) {
    // Dagger 30, spear and shape 9 64, longsword 56, everything else 44 pixels square; the drawing
    // scales with the size through Diagonal.
    const int size = s.shape == 2 ? 30 : (s.shape == 5 || s.shape == 9) ? 64 : s.shape == 1 ? 56 : 44;
    Bitmap pic = NewPicture(size, size);
    Canvas cv(pic);
    const double n = size;
    const Colour steel = s.colour, wood{120, 80, 48}, leather{90, 54, 34}, gold{206, 170, 64};
    switch (s.shape) {
    case 0:    // sword
    case 1:    // longsword
    case 2: {  // dagger
        // Swords share one drawing: grip to t = 0.2, pommel at 0.02, a crossguard 16 pixels across
        // at 0.2, blade from 0.22 to the tip; only the picture size sets sword, longsword and
        // dagger apart.
        cv.Line(Diagonal(n, 0.02), Diagonal(n, 0.2), 3.5, leather);
        cv.Ball(Diagonal(n, 0.02).x, Diagonal(n, 0.02).y, 2.5, 2.5, gold);
        cv.Line(Diagonal(n, 0.2, -8), Diagonal(n, 0.2, 8), 3, gold);
        Blade(cv, n, 0.22, 1.0, 2.6, steel);
        break;
    }
    case 3:  // axe
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.95), 3, wood);
        // The axe head lies on one side of the haft, 2 to 14 pixels across, from t 0.55 to 0.95.
        cv.FillPolygon({Diagonal(n, 0.62, 2), Diagonal(n, 0.55, 14), Diagonal(n, 0.95, 14), Diagonal(n, 0.86, 2)},
                       [&](int x, int y) { return Scale(steel, 1.0 + 0.01 * (x - y)); });
        break;
    case 4:  // mace
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.7), 3, wood);
        // Eight spikes every 45 degrees, 10 pixels long, under the ball drawn after them.
        for (int i = 0; i < 8; ++i) {
            const Pt c = Diagonal(n, 0.8);
            const double ang = i * kPi / 4;
            cv.Line(c, {c.x + std::cos(ang) * 10, c.y + std::sin(ang) * 10}, 2.5, Scale(steel, 0.8));
        }
        cv.Ball(Diagonal(n, 0.8).x, Diagonal(n, 0.8).y, 7, 7, steel);
        break;
    case 5:  // spear
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.82), 2.5, wood);
        Blade(cv, n, 0.8, 1.0, 3.5, steel);
        break;
    case 6:  // war hammer
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.85), 3, wood);
        cv.FillPolygon({Diagonal(n, 0.72, -11), Diagonal(n, 0.72, 11), Diagonal(n, 0.92, 11), Diagonal(n, 0.92, -11)},
                       [&](int x, int y) { return Scale(steel, 0.9 + 0.01 * (x - y)); });
        break;
    case 7: {  // bow
        // The bow bends 14 × sin(πk / 16) across the diagonal, widest at the middle; the string
        // runs straight between the ends.
        for (int i = 0; i < 16; ++i) {
            const auto at = [&](int k) { return Diagonal(n, k / 16.0, 14 * std::sin(kPi * k / 16.0)); };
            cv.Line(at(i), at(i + 1), 3, wood);
        }
        cv.Line(Diagonal(n, 0), Diagonal(n, 1), 1, {226, 220, 200});
        break;
    }
    case 8:  // crossbow
        cv.Line(Diagonal(n, 0.05), Diagonal(n, 0.85), 4, wood);
        for (int i = 0; i < 10; ++i) {
            const auto at = [&](int k) {
                const double t = k / 10.0;
                return Pt{Diagonal(n, 0.7).x + (t - 0.5) * 30 * std::sqrt(0.5) - 4 * std::sin(kPi * t),
                          Diagonal(n, 0.7).y + (t - 0.5) * 30 * std::sqrt(0.5) - 4 * std::sin(kPi * t)};
            };
            cv.Line(at(i), at(i + 1), 2.5, steel);
        }
        break;
    default:  // staff with a gem
        // Shape 9 and any other unlisted shape draw the staff, with a ball of s.colour at its
        // head.
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.9), 3, wood);
        cv.Ball(Diagonal(n, 0.93).x, Diagonal(n, 0.93).y, 5, 5, steel);
        break;
    }
    return pic;
}

Bitmap DrawClothing(const Style& s) {
    Bitmap pic = NewPicture(44, 48);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    const Colour c = s.colour;
    // cloth shades across the whole 44-pixel width around x = 22, so every garment is lit from the
    // left whatever its outline.
    const auto cloth = [&](int x, int y) { return Grain(RoundShade(c, (x + 0.5 - 22) / 22), x, y, seed, 6); };
    switch (s.shape) {
    case 0:  // helmet
        // Rows below 28 are cleared, leaving the ellipse's upper half as the dome; the brim and
        // nose guard are drawn over it.
        cv.FillEllipse(22, 28, 14, 16,
                       [&](int, int y, double nx, double ny) { return y > 28 ? kClear : Scale(c, 1.05 - 0.3 * (nx + ny)); });
        cv.Rect(7, 27, 37, 31, Scale(c, 0.8));
        cv.Rect(20.5, 27, 23.5, 38, Scale(c, 0.85));
        break;
    case 1:  // round shield
        cv.Ball(22, 24, 18, 18, c, seed, 6);
        // The face is redrawn over the ball with a metal rim beyond 0.88 of the radius, and a boss
        // goes on last at the centre.
        cv.FillEllipse(22, 24, 18, 18, [&](int x, int y, double nx, double ny) {
            const double d = std::hypot(nx, ny);
            if (d > 0.88) return Colour{120, 120, 128};
            return Grain(Scale(c, 1.05 - 0.25 * (nx + ny)), x, y, seed, 6);
        });
        cv.Ball(22, 24, 4, 4, {200, 200, 206});
        break;
    case 2:  // kite shield with a cross
        cv.FillPolygon({{8, 6}, {36, 6}, {36, 22}, {22, 44}, {8, 22}}, [&](int x, int y) -> Colour {
            // The cross arms are 6 pixels wide, centred on x = 22 and y = 18.
            if (std::abs(x + 0.5 - 22) < 3 || std::abs(y + 0.5 - 18) < 3) return {220, 190, 80};
            return cloth(x, y);
        });
        break;
    case 3:  // shirt
    case 8:  // tunic
        // Shirt and tunic share this outline; the hem is at row 36 for the shirt and 44 for the
        // tunic, and the neck hole is cleared afterwards.
        cv.FillPolygon({{14, 6},
                        {30, 6},
                        {42, 14},
                        {37, 21},
                        {32, 17},
                        {32, s.shape == 3 ? 36.0 : 44.0},
                        {12, s.shape == 3 ? 36.0 : 44.0},
                        {12, 17},
                        {7, 21},
                        {2, 14}},
                       cloth);
        cv.FillEllipse(22, 6, 5, 3, [](int, int, double, double) { return kClear; });
        break;
    case 4:  // robe
        cv.FillPolygon({{15, 4}, {29, 4}, {40, 14}, {35, 20}, {31, 16}, {36, 46}, {8, 46}, {13, 16}, {9, 20}, {4, 14}}, cloth);
        cv.Rect(20, 20, 24, 22, Scale(c, 0.6));
        break;
    case 5:  // cloak
        cv.FillPolygon({{16, 4}, {28, 4}, {38, 46}, {6, 46}}, cloth);
        cv.Ball(22, 6, 3, 3, {206, 170, 64});
        break;
    case 6:  // boots
        for (double x : {8.0, 24.0})
            cv.FillPolygon({{x, 10}, {x + 9, 10}, {x + 9, 34}, {x + 14, 36}, {x + 14, 42}, {x, 42}}, cloth);
        break;
    default:  // gloves
        for (double x : {6.0, 24.0}) {
            cv.FillPolygon({{x, 20}, {x + 14, 20}, {x + 14, 40}, {x, 40}}, cloth);
            // Four fingers per glove, 3.3 apart; the outer two stop at row 13, the middle two at
            // row 10.
            for (int f = 0; f < 4; ++f) cv.Line({x + 2 + f * 3.3, 20}, {x + 2 + f * 3.3, f == 0 || f == 3 ? 13.0 : 10.0}, 3, c);
        }
        break;
    }
    return pic;
}

Bitmap DrawFood(const Style& s) {
    Rng rng(s.seed);
    Bitmap pic = NewPicture(36, 32);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    const Colour c = s.colour;
    switch (s.shape) {
    case 0:  // apple
        cv.Ball(18, 19, 10, 9.5, c, seed, 4);
        cv.Line({18, 10}, {19, 5}, 1.5, {90, 60, 30});
        cv.Ball(22, 7, 3.5, 1.8, {70, 130, 50});
        break;
    case 1:  // pear
        cv.Ball(18, 22, 9, 8, c, seed, 4);
        cv.Ball(18, 13, 5.5, 6, c, seed, 4);
        cv.Line({18, 7}, {19, 3}, 1.5, {90, 60, 30});
        break;
    case 2:  // bread loaf with scores
        cv.Ball(18, 18, 15, 9, c, seed, 6);
        for (int i = 0; i < 3; ++i) cv.Line({10.0 + i * 6, 13}, {14.0 + i * 6, 21}, 1.5, Scale(c, 1.25));
        break;
    case 3:  // cheese wheel with a wedge cut out
        // The wheel is drawn whole, a rectangle right of centre is then cleared, and the cut face
        // is painted into the gap at 0.85.
        Cylinder(cv, 18, 14, 22, 14, Scale(c, 1.1),
                 [&](double nx, double, int x, int y) { return Grain(RoundShade(c, nx), x, y, seed, 3); });
        cv.FillPolygon({{18, 14}, {32, 14}, {32, 22}, {18, 22}}, [](int, int) { return kClear; });
        cv.FillPolygon({{18, 14}, {30, 18}, {30, 26}, {18, 22}}, [&](int, int) { return Scale(c, 0.85); });
        break;
    case 4:  // fish
        cv.FillPolygon({{6, 16}, {0, 9}, {0, 23}}, [&](int, int) { return Scale(c, 0.8); });
        cv.Ball(18, 16, 13, 6, c, seed, 5);
        cv.Ball(27, 14, 1.3, 1.3, {30, 30, 30});
        break;
    case 5:  // ham
        cv.Line({26, 10}, {33, 4}, 3, {232, 224, 204});
        cv.Ball(16, 18, 13, 10, c, seed, 5);
        break;
    case 6:  // grapes
        cv.Line({18, 4}, {18, 8}, 1.5, {90, 60, 30});
        // Row r holds 4 − r grapes 5.6 apart, centred on x = 18: row 0 at 9.6, 15.2, 20.8 and
        // 26.4, row 3 a single grape at 18. Each grape takes one rng draw.
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i <= 3 - row; ++i)
                cv.Ball(18 - (3 - row) * 2.8 + i * 5.6, 10 + row * 5, 3, 3, Scale(c, rng.Real(0.85, 1.05)));
        break;
    case 7:  // pie
        // The pie uses fixed crust colours and ignores s.colour.
        Cylinder(cv, 18, 16, 22, 15, Colour{200, 150, 80}, [&](double nx, double, int, int) {
            return RoundShade(Colour{170, 120, 60}, nx);
        });
        for (int i = 0; i < 4; ++i) cv.Line({8.0 + i * 6, 13}, {12.0 + i * 6, 19}, 1.5, Colour{220, 180, 110});
        break;
    default:  // carrot
        cv.FillPolygon({{4, 14}, {30, 18}, {4, 22}},
                       [&](int x, int y) { return Grain(Scale(c, 1.0 - 0.02 * (y - 18) * (y - 18) / 4), x, y, seed, 6); });
        // Three leaves fan from the carrot's top at (4, 18) to x = −1, at rows 10, 16 and 22.
        for (int i = 0; i < 3; ++i) cv.Line({4, 18}, {-1, 10.0 + i * 6}, 1.8, {70, 140, 50});
        break;
    }
    return pic;
}

Bitmap DrawTool(const Style& s) {
    Bitmap pic = NewPicture(44, 44);
    Canvas cv(pic);
    const double n = 44;
    const Colour steel = s.colour, wood{130, 88, 52};
    switch (s.shape) {
    case 0:  // hammer
        // The hammer head spans 9 pixels to one side of the handle and 6 to the other, from t 0.72
        // to 0.88.
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.8), 3, wood);
        cv.FillPolygon({Diagonal(n, 0.72, -9), Diagonal(n, 0.72, 6), Diagonal(n, 0.88, 6), Diagonal(n, 0.88, -9)},
                       [&](int, int) { return steel; });
        break;
    case 1:  // shovel
        cv.Line(Diagonal(n, 0.3), Diagonal(n, 1), 2.5, wood);
        cv.Line(Diagonal(n, 0.95, -4), Diagonal(n, 0.95, 4), 2, wood);
        // The shovel's blade comes to a point at t = 0, while the handle runs from 0.3 to a cross
        // grip at 0.95.
        cv.FillPolygon(
            {Diagonal(n, 0.32, -6), Diagonal(n, 0.32, 6), Diagonal(n, 0.1, 6), Diagonal(n, 0.0, 0), Diagonal(n, 0.1, -6)},
            [&](int x, int y) { return Scale(steel, 0.95 + 0.008 * (x - y)); });
        break;
    case 2:  // pickaxe
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.85), 3, wood);
        for (int i = 0; i < 8; ++i) {
            // The pick head is eight segments bowed back toward the handle: 16 pixels each side of
            // t = 0.82, its tips at t = 0.72.
            const auto at = [&](int k) { return Diagonal(n, 0.82 - 0.1 * std::abs(k - 4) / 4.0, (k - 4) * 4.0); };
            cv.Line(at(i), at(i + 1), 3, steel);
        }
        break;
    case 3:  // saw
        // (x + y) % 3 darkens every third pixel diagonal as teeth.
        cv.FillPolygon({Diagonal(n, 0.25, -5), Diagonal(n, 1, -2), Diagonal(n, 1, 2), Diagonal(n, 0.25, 5)},
                       [&](int x, int y) { return (x + y) % 3 == 0 ? Scale(steel, 0.7) : steel; });
        cv.Line(Diagonal(n, 0.05), Diagonal(n, 0.25), 6, wood);
        break;
    case 4:  // tongs
        cv.Line(Diagonal(n, 0, -3), Diagonal(n, 1, 2), 2, steel);
        cv.Line(Diagonal(n, 0, 3), Diagonal(n, 1, -2), 2, steel);
        break;
    case 5:  // hatchet
        cv.Line(Diagonal(n, 0), Diagonal(n, 0.8), 3, wood);
        cv.FillPolygon({Diagonal(n, 0.62, 1), Diagonal(n, 0.58, 10), Diagonal(n, 0.85, 10), Diagonal(n, 0.8, 1)},
                       [&](int, int) { return steel; });
        break;
    case 6:  // fishing pole
        cv.Line(Diagonal(n, 0), Diagonal(n, 1), 2, wood);
        cv.Line(Diagonal(n, 1), {Diagonal(n, 1).x - 2, 30}, 0.8, {200, 200, 200});
        cv.Ball(Diagonal(n, 1).x - 2, 31, 2, 2, {200, 40, 40});
        break;
    default:  // scissors
        // Any shape not listed draws scissors: two crossed blades and two finger rings cleared
        // inside 0.55 of their radius.
        cv.Line(Diagonal(n, 0.4, -3), Diagonal(n, 1, 3), 2.5, steel);
        cv.Line(Diagonal(n, 0.4, 3), Diagonal(n, 1, -3), 2.5, steel);
        for (double side : {-6.0, 6.0})
            cv.FillEllipse(Diagonal(n, 0.25, side).x, Diagonal(n, 0.25, side).y, 5, 5, [&](int, int, double nx, double ny) {
                return std::hypot(nx, ny) < 0.55 ? kClear : Scale(steel, 0.9);
            });
        break;
    }
    return pic;
}

Bitmap DrawBook(const Style& s) {
    Bitmap pic = NewPicture(44, 40);
    Canvas cv(pic);
    const Iso iso{22, 4};
    const std::uint32_t seed = Seed32(s.seed);
    const Colour cover = s.colour, pages{232, 224, 200};
    // book draws one closed book 4 units thick at height z0, spanning a0 to a1 and b 6 to 16; its
    // page stripes alternate every half unit of height.
    const auto book = [&](double z0, double a0, double a1, Colour c) {
        IsoBox(
            cv, iso, a0, a1, 6, 16, z0, z0 + 4, [&](double, double) { return Scale(c, 1.1); },
            [&](double, double z) { return std::fmod(z, 1) < 0.5 ? pages : Scale(pages, 0.85); },
            [&](double, double) { return Scale(c, 0.8); });
    };
    switch (s.shape) {
    case 0: book(0, 5, 19, cover); break;
    case 1:  // open book: two pages with lines of text
        for (int side = 0; side < 2; ++side) {
            // The two pages lie side by side, a 4 to 11 and 12 to 19; text lines fall every 2
            // units of b inside a 1-unit margin.
            const double a0 = side == 0 ? 4 : 12, a1 = side == 0 ? 11 : 19;
            IsoBox(
                cv, iso, a0, a1, 6, 18, 0, 1.5,
                [&](double a, double b) -> Colour {
                    if (std::fmod(b, 2) < 0.5 && b > 7.5 && b < 17 && a > a0 + 1 && a < a1 - 1) return {90, 84, 80};
                    return pages;
                },
                [&](double, double) { return cover; }, [&](double, double) { return cover; });
        }
        break;
    case 2:  // scroll
        cv.FillPolygon({{8, 18}, {36, 18}, {36, 30}, {8, 30}},
                       [&](int x, int y) { return Grain(RoundShade(pages, (y - 24) / 6.0), x, y, seed, 4); });
        cv.Ball(8, 24, 3, 6.5, Scale(pages, 0.9));
        cv.Ball(36, 24, 3, 6.5, Scale(pages, 0.9));
        cv.Rect(20, 18, 23, 30, cover);
        break;
    default:  // a stack of books
        book(0, 4, 19, cover);
        // The upper books reuse the cover's channels in rotated order, (b, r, g) then (g, b, r),
        // so all three differ but share its levels; each is one unit shorter at both ends than the
        // book below.
        book(4, 5, 18, Scale(Colour{cover.b, cover.r, cover.g}, 1.0));
        book(8, 6, 17, Scale(Colour{cover.g, cover.b, cover.r}, 1.0));
        break;
    }
    return pic;
}

Bitmap DrawDecoration(const Style& s) {
    // Shapes 0 and 4 need 90 rows; the others 56.
    const bool tall = s.shape == 0 || s.shape == 4;
    Bitmap pic = NewPicture(44, tall ? 90 : 56);
    Canvas cv(pic);
    const std::uint32_t seed = Seed32(s.seed);
    const Colour c = s.colour;
    switch (s.shape) {
    case 0:  // banner on a pole
        cv.Line({10, 88}, {10, 4}, 3, {110, 76, 46});
        cv.Line({8, 8}, {38, 8}, 2.5, {110, 76, 46});
        // The banner hangs from row 10 to a notch at row 48 between two points at row 56, with an
        // emblem of radius 6 at (23.5, 28).
        cv.FillPolygon({{11, 10}, {36, 10}, {36, 56}, {23.5, 48}, {11, 56}}, [&](int x, int y) -> Colour {
            if (std::hypot(x - 23.5, y - 28) < 6) return {220, 190, 80};
            return Grain(Scale(c, 1 - 0.01 * (x - 11)), x, y, seed, 5);
        });
        break;
    case 1:  // painting: a little landscape in a frame
        cv.FillPolygon({{4, 8}, {40, 8}, {40, 44}, {4, 44}}, [&](int x, int y) -> Colour {
            // A 3-pixel frame, then hills below 30 + 4 sin(0.3x + (seed & 7)), a sun of radius 3.5
            // at (28, 18), and sky blending down to row 31.
            if (x < 7 || x > 36 || y < 11 || y > 40) return Grain(Colour{186, 150, 62}, x, y, seed, 10);
            if (y > 30 + 4 * std::sin(x * 0.3 + (seed & 7))) return {70, 120, 60};
            if (std::hypot(x - 28, y - 18) < 3.5) return {240, 210, 90};
            return Mix(Colour{90, 140, 210}, Colour{200, 220, 236}, (y - 11) / 20.0);
        });
        break;
    case 2:  // signpost
        cv.Line({22, 54}, {22, 10}, 3.5, {110, 76, 46});
        cv.FillPolygon({{6, 14}, {36, 14}, {40, 20}, {36, 26}, {6, 26}}, [&](int x, int y) { return Grain(c, x, y, seed, 8); });
        for (int i = 0; i < 4; ++i) cv.Rect(10 + i * 6, 19, 13 + i * 6, 21, Scale(c, 0.45));
        break;
    case 3: {  // rug on the floor
        const Iso iso{22, 6};
        cv.FillPolygon({iso.P(0, 0), iso.P(22, 0), iso.P(22, 22), iso.P(0, 22)}, [&](int x, int y) -> Colour {
            // The same inversion as DrawFloor, shifted by the origin's 6 rows; the border is the
            // outer 2 units, and points whose |a − 11| + |b − 11| truncates to 0 or 1 modulo 5
            // form dark rings.
            const double sum = y + 0.5 - 6, diff = x + 0.5 - 22, a = (sum + diff) / 2, b = (sum - diff) / 2;
            if (a < 2 || a > 20 || b < 2 || b > 20) return {214, 186, 120};
            if (static_cast<int>(std::abs(a - 11) + std::abs(b - 11)) % 5 < 2) return Scale(c, 0.6);
            return Grain(c, x, y, seed, 5);
        });
        break;
    }
    case 4:  // statue on a plinth
        // A 14-unit square plinth 12 high, then a figure of balls and one arm line in s.colour.
        IsoBlock(cv, Iso{22, 46}, 4, 18, 4, 18, 0, 12, {150, 146, 140}, seed);
        cv.Ball(22, 44, 7, 14, c, seed, 6);
        cv.Ball(22, 24, 5, 5.5, c, seed, 6);
        cv.Line({16, 36}, {10, 22}, 4, c);
        cv.Ball(22, 12, 4.5, 5, c, seed, 6);
        break;
    default: {  // vase
        for (int y = 10; y < 52; ++y) {
            // Each row's half-width is 6 + 9 sin(0.9πt + 0.2), plus 3 in the top 10 % as the lip:
            // about 10.8 at the top row and 15 halfway down.
            const double t = (y - 10) / 42.0, r = 6 + 9 * std::sin(t * kPi * 0.9 + 0.2) + (t < 0.1 ? 3 : 0);
            // Every third 4-row band is darkened to 0.6; the rest is shaded round across the row's
            // own width.
            cv.FillPolygon(
                {{22 - r, static_cast<double>(y)}, {22 + r, static_cast<double>(y)}, {22 + r, y + 1.0}, {22 - r, y + 1.0}},
                [&](int x, int py) { return (py / 4) % 3 == 1 ? Scale(c, 0.6) : RoundShade(c, (x + 0.5 - 22) / r); });
        }
        break;
    }
    }
    return pic;
}

// -------------------------------------------------------------------------
// Large pictures

// A record can address line starts below 32768 words, so a picture may hold only
// about 30000 opaque pixels: the large ones leave room around their parts.
Bitmap DrawLarge(const Style& s) {
    Rng rng(s.seed);
    const std::uint32_t seed = Seed32(s.seed);
    switch (s.shape) {
    case 0: {  // a great tree, 250 x 250: a crown of separate clumps on spreading boughs
        Bitmap pic = NewPicture(250, 250);
        Canvas cv(pic);
        const Colour bark{100, 70, 44};
        GroundShadow(cv, 130, 240, 70, 8);
        Trunk(cv, 125, 120, 242, 30, bark, seed);
        // Seven clumps, each joined to (125, 140) on the trunk by a bough and then covered by five
        // leaf clusters of radius 36; all boughs are drawn before any leaves.
        static constexpr std::array<Pt, 7> kClumps{
            {{125, 38}, {62, 70}, {188, 70}, {34, 128}, {216, 128}, {88, 120}, {162, 120}}};
        for (const Pt& c : kClumps) cv.Line({125, 140}, c, 7, bark);
        for (const Pt& c : kClumps) Leaves(cv, rng, c.x, c.y, 36, s.colour, 5, seed);
        return pic;
    }
    case 1: {  // a timber-framed house front
        Bitmap pic = NewPicture(170, 190);
        Canvas cv(pic);
        // The chimney is drawn before the roof, whose triangle covers its lower part: at x = 124
        // the roof edge is near row 48.7.
        cv.Rect(124, 20, 140, 70, {130, 120, 110});  // chimney
        cv.FillPolygon({{10, 88}, {160, 88}, {160, 188}, {10, 188}}, [&](int x, int y) -> Colour {
            // Posts every 50 pixels from x = 10, 5 wide, a rail around row 138 and a 5-pixel edge
            // all round.
            const bool beam = x < 15 || x > 154 || y < 93 || y > 183 || (x - 10) % 50 < 5 || std::abs(y - 138) < 3;
            return beam ? Grain(Colour{88, 60, 40}, x, y, seed, 5) : Grain(s.colour, x, y, seed, 5);
        });
        cv.FillPolygon({{0, 92}, {85, 12}, {170, 92}}, [&](int x, int y) {
            // Roof courses are 7 rows; the first row of each is darkened and alternate courses are
            // 6 % darker. Dividing x by 5 for the noise stretches the grain sideways.
            return Grain(Scale(Colour{150, 60, 44}, (y - 12) % 7 < 1 ? 0.6 : 1.0 - 0.06 * ((y - 12) / 7 % 2)), x / 5, y, seed, 8);
        });
        cv.FillPolygon({{72, 140}, {98, 140}, {98, 188}, {72, 188}}, [&](int x, int y) {
            return (x - 72) % 7 < 1 ? Colour{70, 46, 30} : Grain(Colour{120, 80, 46}, x, y, seed, 5);
        });
        // Four windows, two per side at rows 100 and 148, each 26 by 24 with a cross of glazing
        // bars.
        for (const double wx : {26.0, 118.0})
            for (const double wy : {100.0, 148.0}) {
                cv.FillPolygon({{wx, wy}, {wx + 26, wy}, {wx + 26, wy + 24}, {wx, wy + 24}}, [&](int x, int y) {
                    if (x - wx < 2 || wx + 24 < x || y - wy < 2 || wy + 22 < y || std::abs(x - wx - 13) < 1.5 ||
                        std::abs(y - wy - 12) < 1.5)
                        return Colour{88, 60, 40};
                    return Mix(Colour{70, 90, 130}, Colour{150, 180, 210}, (x - wx) / 26.0);
                });
            }
        return pic;
    }
    case 2: {  // a striped market tent
        Bitmap pic = NewPicture(200, 180);
        Canvas cv(pic);
        cv.FillPolygon({{100, 6}, {196, 120}, {4, 120}}, [&](int x, int y) {
            // stripe is constant on lines through the apex (100, 6), so the stripes fan out: on
            // row 120 it runs from about −3.3 to 3.3, giving eight stripes across.
            const double stripe = (x - 100.0) / (y - 6 + 1) * 4;
            return Grain(Scale(Fl(stripe + 8) % 2 ? s.colour : Colour{230, 224, 206}, 1.0 - 0.002 * std::abs(x - 100)), x, y,
                         seed, 4);
        });
        // The lower part is darker, and darker still between x 80 and 120 as the opening.
        cv.FillPolygon({{20, 120}, {180, 120}, {180, 176}, {20, 176}},
                       [&](int x, int y) { return Grain(Scale(s.colour, x > 80 && x < 120 ? 0.4 : 0.8), x, y, seed, 4); });
        for (const double x : {4.0, 196.0}) cv.Line({x, 120}, {x, 178}, 4, {110, 76, 46});
        return pic;
    }
    default: {  // a castle gateway: two towers, the arch between, a half-raised portcullis
        Bitmap pic = NewPicture(250, 250);
        Canvas cv(pic);
        const auto masonry = [&](int x, int y) -> Colour {
            // Courses are 12 rows and blocks 24 wide, shifted 12 on odd courses.
            const int row = y / 12, along = x + (row % 2) * 12;
            if (y % 12 < 2 || along % 24 < 2) return Scale(s.colour, 0.6);
            return Grain(Scale(s.colour, 1 + 0.08 * Noise(row, along / 24, seed)), x, y, seed, 6);
        };
        for (const double x0 : {0.0, 210.0}) {
            cv.FillPolygon({{x0, 20}, {x0 + 40, 20}, {x0 + 40, 250}, {x0, 250}}, masonry);
            // Three merlons 10 wide, 15 apart, on each tower.
            for (int c = 0; c < 3; ++c) cv.Rect(x0 + c * 15, 8, x0 + c * 15 + 10, 20, s.colour);
        }
        cv.FillPolygon({{40, 40}, {210, 40}, {210, 110}, {40, 110}}, [&](int x, int y) -> Colour {
            const double dx = x - 125.0, dy = y - 110.0;
            // The arch is an ellipse centred at (125, 110) with radii 85 and 40: at its foot it
            // spans the whole wall from x 40 to 210, and it peaks at row 70. The portcullis bars
            // are drawn over the cleared opening afterwards.
            if (dx * dx / (85.0 * 85.0) + dy * dy / (40.0 * 40.0) < 1) return kClear;  // the arch
            return masonry(x, y);
        });
        // Bars every 16 pixels from x = 46 hang to row 150, with cross bars at rows 96, 122 and
        // 148.
        for (int x = 46; x < 206; x += 16) cv.Rect(x, 72, x + 3, 150, {70, 70, 76});
        for (const double y : {96.0, 122.0, 148.0}) cv.Rect(44, y, 206, y + 3, {70, 70, 76});
        return pic;
    }
    }
}

Bitmap DrawFence(int width) {
    Bitmap pic = NewPicture(width, 30);
    Canvas cv(pic);
    const Colour wood{136, 96, 58};
    // Two rails at rows 10 and 20 and posts every 12 pixels: for width 30 the posts stand at x 4,
    // 16 and 28.
    for (double y : {10.0, 20.0}) cv.Rect(0, y, width, y + 3, wood);
    for (int x = 2; x < width; x += 12) cv.Line({x + 2.0, 28}, {x + 2.0, 2}, 4, Scale(wood, 0.9));
    return pic;
}

// -------------------------------------------------------------------------
// Animation frames

Bitmap DrawFrame(Motion motion, int frame, int frames) {
    // For frame 0 to frames − 1 the phase runs from 0 to just below 1, so the frame after the last
    // would be frame 0 again: with 8 frames, frame 7 is 0.875.
    const double phase = static_cast<double>(frame) / frames;  // 0..1 over one cycle
    switch (motion) {
    case Motion::Torch: {
        Bitmap pic = NewPicture(44, 60);
        Canvas cv(pic);
        cv.Line({22, 58}, {23, 30}, 4.5, {110, 74, 44});
        cv.Rect(18, 40, 28, 43, {90, 90, 96});
        // flicker cycles once and flicker2 three times per loop; the flame's height swings between
        // 13 and 23 and its tip sways 3 pixels either way.
        const double flicker = std::sin(phase * 2 * kPi), flicker2 = std::sin(phase * 6 * kPi);
        Flame(cv, 23, 30, 18 + 5 * flicker2, 3 * flicker);
        return pic;
    }
    case Motion::Windmill: {
        // Four sails: a quarter turn repeats the picture, so the cycle turns 90 degrees.
        Bitmap pic = NewPicture(120, 120);
        Canvas cv(pic);
        const Pt hub{60, 60};
        for (int sail = 0; sail < 4; ++sail) {
            // The sails turn phase × π/2, a quarter turn per cycle, which four sails make
            // seamless.
            const double ang = phase * kPi / 2 + sail * kPi / 2;
            const double ca = std::cos(ang), sa = std::sin(ang);
            const auto at = [&](double along, double across) {
                return Pt{hub.x + ca * along - sa * across, hub.y + sa * along + ca * across};
            };
            cv.Line(hub, at(56, 0), 3, {110, 76, 46});
            cv.FillPolygon({at(14, 1.5), at(56, 1.5), at(56, 14), at(14, 12)}, [&](int x, int y) -> Colour {
                // u and v are the pixel's coordinates along and across the sail; laths fall every
                // 7 units along and 4.5 across.
                const double u = (x + 0.5 - hub.x) * ca + (y + 0.5 - hub.y) * sa;
                const double v = -(x + 0.5 - hub.x) * sa + (y + 0.5 - hub.y) * ca;
                if (std::fmod(u, 7) < 1 || std::fmod(v, 4.5) < 0.8) return {110, 76, 46};
                return Scale(Colour{226, 214, 186}, 0.9 + 0.1 * std::sin(ang));
            });
        }
        cv.Ball(hub.x, hub.y, 6, 6, {90, 62, 40});
        return pic;
    }
    case Motion::Ball: {
        Bitmap pic = NewPicture(44, 80);
        Canvas cv(pic);
        // height is 4p(1 − p): 0 at phase 0 and 1 at phase 0.5, when the ball's centre is at row
        // 74 − 10 − 52 = 12.
        const double height = 4 * phase * (1 - phase);  // 0 at the ground, 1 at the top
        // Only frame 0, on the ground, is squashed: radius 7.5 tall and about 11.5 wide.
        const double squash = phase == 0 ? 0.75 : 1.0;
        // The shadow shrinks from 11 by 3.5 on the ground to 6 by 2 at the top.
        GroundShadow(cv, 22, 74, 11 - 5 * height, 3.5 - 1.5 * height);
        const double r = 10;
        cv.FillEllipse(22, 74 - r * squash - 52 * height, r / std::sqrt(squash), r * squash, [&](int, int, double nx, double ny) {
            // (ny + 1) × 3 splits the ball into six bands top to bottom, alternating the two
            // colours.
            const Colour c = (static_cast<int>((ny + 1) * 3)) % 2 ? Colour{220, 50, 40} : Colour{236, 210, 70};
            return Scale(c, 1.05 - 0.3 * (nx + ny) * 0.7);
        });
        return pic;
    }
    case Motion::Flag: {
        Bitmap pic = NewPicture(70, 90);
        Canvas cv(pic);
        cv.Line({8, 88}, {8, 4}, 3, {120, 110, 100});
        // The wave's amplitude grows from 0 at the pole to 5 pixels at the free end (u = 58) and
        // travels outward as the phase advances.
        const auto wave = [&](double u) { return 5 * std::sin(u * 0.16 - phase * 2 * kPi) * (u / 58); };
        for (int u = 0; u < 58; ++u) {
            const double y0 = 8 + wave(u), y1 = y0 + 30;
            const double slope = wave(u + 1) - wave(u);
            // Each of the 58 one-pixel columns is a quad following the wave's slope, darker where
            // it falls; the yellow band is the 8 rows around the middle of the 30-row cloth.
            cv.FillPolygon({{9.0 + u, y0}, {10.0 + u, y0 + slope}, {10.0 + u, y1 + slope}, {9.0 + u, y1}}, [&](int, int y) {
                const Colour c = std::abs(y - y0 - 15) < 4 ? Colour{236, 226, 90} : Colour{40, 70, 160};
                return Scale(c, 1.0 - 0.25 * slope);
            });
        }
        return pic;
    }
    case Motion::WaterWheel: {
        // Eight paddles: an eighth of a turn repeats the picture.
        Bitmap pic = NewPicture(100, 100);
        Canvas cv(pic);
        const Pt c{50, 50};
        cv.FillEllipse(c.x, c.y, 44, 44, [&](int, int, double nx, double ny) {
            const double d = std::hypot(nx, ny);
            return d > 0.9 ? Scale(Colour{110, 76, 46}, 1.0 - 0.2 * (nx + ny)) : kClear;
        });
        for (int p = 0; p < 8; ++p) {
            // An eighth of a turn per cycle, which eight paddles make seamless.
            const double ang = phase * kPi / 4 + p * kPi / 4, ca = std::cos(ang), sa = std::sin(ang);
            cv.Line(c, {c.x + ca * 42, c.y + sa * 42}, 3, {96, 66, 40});
            const auto at = [&](double along, double across) {
                return Pt{c.x + ca * along - sa * across, c.y + sa * along + ca * across};
            };
            cv.FillPolygon({at(30, -4), at(48, -4), at(48, 4), at(30, 4)}, [&](int, int) { return Colour{140, 98, 58}; });
        }
        cv.Ball(c.x, c.y, 7, 7, {80, 80, 88});
        // The water blobs alternate 2 rows up and down with each frame, by the frame number rather
        // than the phase.
        for (int i = 0; i < 5; ++i) cv.Ball(20 + i * 15, 92 + (i + frame) % 2 * 2, 8, 3, {80, 130, 200});
        return pic;
    }
    case Motion::Pendulum:
    default: {
        Bitmap pic = NewPicture(44, 110);
        Canvas cv(pic);
        // A long-case clock seen from the front; the pendulum swings behind a glass door.
        const Colour wood{112, 72, 44};
        cv.Rect(12, 8, 32, 108, wood);
        cv.Rect(10, 4, 34, 10, Scale(wood, 1.2));
        cv.Rect(10, 100, 34, 108, Scale(wood, 0.8));
        cv.Ball(22, 22, 8.5, 8.5, {232, 222, 190});
        cv.Line({22, 22}, {22, 16}, 1.2, {40, 36, 34});
        cv.Line({22, 22}, {26, 24}, 1.2, {40, 36, 34});
        cv.Rect(15, 36, 29, 96, {60, 52, 48});
        // The pendulum swings ±0.35 radians, its bob 46 pixels from the pivot at (22, 38).
        const double ang = 0.35 * std::sin(phase * 2 * kPi);
        const Pt bob{22 + std::sin(ang) * 46, 38 + std::cos(ang) * 46};
        cv.Line({22, 38}, bob, 1.5, {200, 170, 70});
        cv.Ball(bob.x, bob.y, 4.5, 4.5, {214, 180, 70});
        return pic;
    }
    }
}

void RotateColours(Bitmap& picture, int turns) {
    for (std::uint32_t& p : picture.Raw()) {
        // Pixels equal to kWhite or kBlack keep their value.
        if (p == kWhite || p == kBlack) continue;
        // One turn moves bits 16–23 down to 0–7 and the rest up a byte: 0x112233 becomes 0x223311.
        // turns % 3 is used because three turns give back the colour; a negative turns leaves the
        // pixel unchanged.
        for (int i = 0; i < turns % 3; ++i) p = ((p << 8) | (p >> 16)) & 0xFFFFFF;
    }
}

}  // namespace tess::sample
