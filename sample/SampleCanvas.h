#pragma once
// Drawing primitives for the demo pictures: filled polygons and ellipses with a
// per-pixel shader, on a 24-bit tess::Bitmap whose white background the encoder
// leaves transparent.
//
// Every colour put is kept inside 8..247 per channel: black and white are the
// encoder's transparent colours, and a channel in that range stays clear of
// both also after a round trip through 15 bits per pixel (5-bit 1..30).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/Bitmap.h"

namespace tess::sample {

struct Colour {
    int r = 0, g = 0, b = 0;
};

// Put as this colour, a pixel goes back to the transparent background.
inline constexpr Colour kClear{-1, -1, -1};

inline Colour Scale(Colour c, double f) {
    return {static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f)};
}
inline Colour Mix(Colour a, Colour b, double t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}
// `tint` as a factor per channel: 128 leaves the channel as it is.
inline Colour Tint(Colour c, Colour tint) { return {c.r * tint.r / 128, c.g * tint.g / 128, c.b * tint.b / 128}; }
inline Colour Add(Colour c, int d) { return {c.r + d, c.g + d, c.b + d}; }

// A fixed-seed generator (splitmix64): the demo set is the same on every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// Position-keyed noise in -1..1, cheap enough for every pixel.
inline double Noise(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<double>(h & 0xFFFF) / 32767.5 - 1.0;
}

struct Pt {
    double x, y;
};

class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(bitmap), w_(bitmap.Width()), h_(bitmap.Height()) {}
    int Width() const { return w_; }
    int Height() const { return h_; }

    void Put(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        auto& pixel = bitmap_.Raw()[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
        if (c.r < 0) {
            pixel = kWhite;
            return;
        }
        const auto ch = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 8, 247)); };
        pixel = Rgb(ch(c.r), ch(c.g), ch(c.b));
    }

    // Even-odd scanline fill at pixel centres; shade(x, y) gives each pixel's colour.
    template <class Shade>
    void FillPolygon(std::span<const Pt> pts, Shade&& shade) {
        if (pts.size() < 3) return;
        double top = pts[0].y, bottom = pts[0].y;
        for (const Pt& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(h_ - 1, static_cast<int>(std::ceil(bottom)));
        std::vector<double> xs;
        for (int y = y0; y <= y1; ++y) {
            const double cy = y + 0.5;
            xs.clear();
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const Pt& a = pts[i];
                const Pt& b = pts[(i + 1) % pts.size()];
                if ((a.y <= cy) != (b.y <= cy)) xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int xa = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5)));
                const int xb = std::min(w_ - 1, static_cast<int>(std::floor(xs[i + 1] - 0.5)));
                for (int x = xa; x <= xb; ++x) Put(x, y, shade(x, y));
            }
        }
    }
    template <class Shade>
    void FillPolygon(std::initializer_list<Pt> pts, Shade&& shade) {
        FillPolygon(std::span<const Pt>(pts.begin(), pts.size()), shade);
    }

    // shade(x, y, nx, ny) with (nx, ny) the position relative to the ellipse, each in -1..1.
    template <class Shade>
    void FillEllipse(double cx, double cy, double rx, double ry, Shade&& shade) {
        if (rx <= 0 || ry <= 0) return;
        const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry))),
                  y1 = std::min(h_ - 1, static_cast<int>(std::ceil(cy + ry)));
        for (int y = y0; y <= y1; ++y) {
            const double ny = (y + 0.5 - cy) / ry;
            if (ny * ny >= 1) continue;
            const double half = rx * std::sqrt(1 - ny * ny);
            const int xa = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
            const int xb = std::min(w_ - 1, static_cast<int>(std::floor(cx + half - 0.5)));
            for (int x = xa; x <= xb; ++x) Put(x, y, shade(x, y, (x + 0.5 - cx) / rx, ny));
        }
    }

    // A flat-coloured ellipse, lit from the upper left like a sphere.
    void Ball(double cx, double cy, double rx, double ry, Colour c, std::uint32_t seed = 0, double grain = 0) {
        FillEllipse(cx, cy, rx, ry, [&](int x, int y, double nx, double ny) {
            const double light = 1.05 - 0.35 * (nx + ny) * 0.7 - 0.25 * (nx * nx + ny * ny);
            return Add(Scale(c, light), static_cast<int>(grain * Noise(x, y, seed)));
        });
    }

    // A thick line as a quad, shaded across its width (a rounded look).
    void Line(Pt a, Pt b, double width, Colour c) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len == 0) return;
        const double px = -dy / len * width / 2, py = dx / len * width / 2;
        FillPolygon({{a.x + px, a.y + py}, {b.x + px, b.y + py}, {b.x - px, b.y - py}, {a.x - px, a.y - py}}, [&](int x, int y) {
            const double across = ((x + 0.5 - a.x) * px + (y + 0.5 - a.y) * py) / (px * px + py * py);
            return Scale(c, 1.0 - 0.25 * across);
        });
    }

    void Rect(double x0, double y0, double x1, double y1, Colour c) {
        FillPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, [&](int, int) { return c; });
    }

private:
    Bitmap& bitmap_;
    int w_, h_;
};

// Isometric projection of the tiles: a floor tile is a 44 x 44 diamond, so one
// unit along either ground axis moves one pixel across and one pixel down.
// (a, b) are ground coordinates (a full tile is 0..22 on each), z the height.
struct Iso {
    double ox, oy;  // screen position of ground point (0, 0, 0)
    Pt P(double a, double b, double z = 0) const { return {ox + a - b, oy + a + b - z}; }
};

// A box on the ground, its three visible faces shaded by callbacks taking the
// face's own coordinates: top(a, b), front(a, z) on the face b = b1, side(b, z) on the face a = a1.
template <class Top, class Front, class Side>
void IsoBox(Canvas& cv, const Iso& iso, double a0, double a1, double b0, double b1, double z0, double z1, Top&& top,
            Front&& front, Side&& side) {
    cv.FillPolygon({iso.P(a0, b1, z0), iso.P(a1, b1, z0), iso.P(a1, b1, z1), iso.P(a0, b1, z1)}, [&](int x, int y) {
        const double a = x + 0.5 - iso.ox + b1;
        return front(a, iso.oy + a + b1 - (y + 0.5));
    });
    cv.FillPolygon({iso.P(a1, b0, z0), iso.P(a1, b1, z0), iso.P(a1, b1, z1), iso.P(a1, b0, z1)}, [&](int x, int y) {
        const double b = a1 - (x + 0.5 - iso.ox);
        return side(b, iso.oy + a1 + b - (y + 0.5));
    });
    cv.FillPolygon({iso.P(a0, b0, z1), iso.P(a1, b0, z1), iso.P(a1, b1, z1), iso.P(a0, b1, z1)}, [&](int x, int y) {
        const double sum = y + 0.5 - iso.oy + z1, diff = x + 0.5 - iso.ox;
        return top((sum + diff) / 2, (sum - diff) / 2);
    });
}

// The common case: one colour, the top lightest and the side darkest, with a little grain.
inline void IsoBlock(Canvas& cv, const Iso& iso, double a0, double a1, double b0, double b1, double z0, double z1, Colour c,
                     std::uint32_t seed = 0, double grain = 6) {
    const auto shade = [&](double f) {
        return [&, f](double u, double v) {
            return Add(Scale(c, f), static_cast<int>(grain * Noise(static_cast<int>(u * 2), static_cast<int>(v * 2), seed)));
        };
    };
    IsoBox(cv, iso, a0, a1, b0, b1, z0, z1, shade(1.15), shade(0.95), shade(0.72));
}

}  // namespace tess::sample
