#!/usr/bin/env python3
"""Draws the editors' application icon: an isometric ground tile on a rounded
square. Writes icons/tessarol-<N>.png for the hicolor sizes and tessarol.ico
(PNG entries) for the Windows resource. Plain Python, no imaging library:
shapes are polygons, coverage comes from 4 x 4 samples per pixel.

    python3 desktop/make_icon.py      (run from anywhere; writes beside itself)
"""
import os
import struct
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 32, 48, 256)
SAMPLES = 4

# (polygon in unit coordinates, RGBA); later shapes lie over earlier ones.
TOP = [(0.50, 0.16), (0.88, 0.36), (0.50, 0.56), (0.12, 0.36)]
LEFT = [(0.12, 0.36), (0.50, 0.56), (0.50, 0.84), (0.12, 0.64)]
RIGHT = [(0.50, 0.56), (0.88, 0.36), (0.88, 0.64), (0.50, 0.84)]


def inside_polygon(x, y, poly):
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def inside_rounded_square(x, y, margin=0.04, radius=0.18):
    lo, hi = margin, 1.0 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def on_grid_line(x, y):
    # Two lines across the top face, parallel to its edges, in diamond coordinates.
    if not inside_polygon(x, y, TOP):
        return False
    u = (x - 0.50) / 0.38 + (y - 0.16) / 0.20  # 0..2 along one edge
    v = -(x - 0.50) / 0.38 + (y - 0.16) / 0.20
    return abs(u - 1.0) < 0.035 or abs(v - 1.0) < 0.035


SHAPES = [
    (inside_rounded_square, (38, 52, 82, 255)),
    (lambda x, y: inside_polygon(x, y, LEFT), (150, 98, 48, 255)),
    (lambda x, y: inside_polygon(x, y, RIGHT), (112, 70, 32, 255)),
    (lambda x, y: inside_polygon(x, y, TOP), (104, 190, 72, 255)),
    (on_grid_line, (70, 140, 50, 255)),
]


def render(size):
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    colour = None
                    for test, rgba in SHAPES:
                        if test(x, y):
                            colour = rgba
                    if colour:
                        r += colour[0]; g += colour[1]; b += colour[2]; a += 255
            if a:
                row += bytes((round(r * 255 / a), round(g * 255 / a), round(b * 255 / a), round(a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, blob in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    blobs = {}
    for size in SIZES:
        blobs[size] = png(size, render(size))
        with open(os.path.join(here, "icons", "tessarol-%d.png" % size), "wb") as f:
            f.write(blobs[size])
    with open(os.path.join(here, "tessarol.ico"), "wb") as f:
        f.write(ico([(s, blobs[s]) for s in ICO_SIZES]))


if __name__ == "__main__":
    main()
