#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/seed-*.

The seeds are built here from the file layouts, byte by byte, independently of the
readers and writers they feed. Run it again after changing a seed; inputs kept from
fuzzing (finding-*) are left alone.
"""

import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

STATIC_BLOCK_BASE = 0x4000
FILE_ID_TILES, FILE_ID_ART, FILE_ID_ANIM = 3, 4, 31


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def i16(v):
    return struct.pack("<h", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def pixel16(r, g, b):
    """Red in bits 10-14, green 5-9, blue 0-4."""
    return (r & 31) << 10 | (g & 31) << 5 | (b & 31)


def art_record(lines, width=None, header=255, line_starts=None):
    """A StaticArtRecord. Each line is a list of runs (skip, [pixels]); the
    end-of-line marker (0, 0) is added. line_starts overrides the computed table."""
    width = width if width is not None else max((sum(s + len(p) for s, p in line) for line in lines), default=0)
    data, starts = b"", []
    for line in lines:
        starts.append(len(data) // 2)
        for skip, pixels in line:
            data += i16(skip) + i16(len(pixels)) + b"".join(u16(p) for p in pixels)
        data += i16(0) + i16(0)
    starts = line_starts if line_starts is not None else starts
    return u32(header) + i16(width) + i16(len(lines)) + b"".join(i16(s) for s in starts) + data


def picture_lines(rows):
    """Runs from rows of pixels, None for transparent."""
    lines = []
    for row in rows:
        runs, x, skip = [], 0, 0
        while x < len(row):
            if row[x] is None:
                skip += 1
                x += 1
                continue
            start = x
            while x < len(row) and row[x] is not None:
                x += 1
            runs.append((skip, row[start:x]))
            skip = 0
        lines.append(runs)
    return lines


def diamond_rows(size=44):
    """A floor tile: a diamond of shaded pixels in a size x size square."""
    half = size // 2
    rows = []
    for y in range(size):
        reach = y + 1 if y < half else size - y
        rows.append([pixel16(8 + (x + y) % 16, 12 + y % 8, 4) if abs(x - half + 0.5) < reach else None for x in range(size)])
    return rows


def verdata(entries, data, count=None):
    """VERDATA.MUL: count, 20-byte entries (fileId, blockId, offset, length, extra), data.
    Entry offsets are given relative to the data and made absolute here."""
    count = len(entries) if count is None else count
    base = 4 + 20 * len(entries)
    index = b"".join(u32(f) + u32(b) + u32(base + o) + u32(n) + u32(x) for f, b, o, n, x in entries)
    return u32(count) + index + data


def tile_record(n, name):
    """A 37-byte TILEDATA.MUL record: flags, weight, layer, 3 opaque, class, gump,
    opaque, hue, 2 opaque, height, 20 name bytes."""
    return (u32(1 << (n % 32)) + bytes([n % 256, n % 25]) + b"\x01\x02\x03" + bytes([n % 7]) + u16(n * 3) +
            b"\x00" + bytes([n % 5]) + b"\x00\x00" + bytes([n % 20]) + name.encode("cp1252")[:20].ljust(20, b"\0"))


def static_section(records, partial=b""):
    """Records grouped 32 to a block behind a 4-byte block header, then a partial tail."""
    out = b""
    for i, record in enumerate(records):
        if i % 32 == 0:
            out += u32(0x1000 + i // 32)
        out += record
    return out + partial


def seeds():
    small = art_record([[(0, [pixel16(31, 0, 0), pixel16(0, 31, 0)]), (1, [pixel16(0, 0, 31)])],
                        [(1, [pixel16(31, 31, 0)] * 3)]], width=4)
    floor = art_record(picture_lines(diamond_rows()))
    diamond_tile = u32(0) + b"".join(u16(pixel16(i % 32, (i // 32) % 32, 7)) for i in range(1012))
    yield "fuzz_art_decoder", {
        "small": small,
        "floor-44x44": floor,
        "diamond-tile": diamond_tile,
        "diamond-tile-short": diamond_tile[:600],
        "truncated-table": small[:10],
        "truncated-run": small[:-6],
        "run-past-width": art_record([[(3, [pixel16(1, 2, 3)] * 4)]], width=2),
        "negative-skip": art_record([[(5, [pixel16(9, 9, 9)]), (-4, [pixel16(1, 1, 1)] * 2)]], width=6),
        "shared-lines": art_record([[(0, [pixel16(5, 6, 7)] * 3)]] * 3, line_starts=[0, 0, 0]),
        "wider-than-250": art_record([[(0, [pixel16(2, 4, 8)] * 251)]]),
        "no-lines": art_record([], width=5),
        "empty": b"",
    }

    picture = art_record(picture_lines(diamond_rows(12)))
    capped = art_record([[(0, [pixel16(3, 3, 3)] * 1001)]])
    yield "fuzz_verdata", {
        "tile-0-and-5": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 0, len(picture), 1),
                                 (FILE_ID_TILES, STATIC_BLOCK_BASE + 5, len(picture), 37, 0)],
                                picture + tile_record(5, "patched tile")),
        "last-entry-wins": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 0, len(small), 1),
                                    (FILE_ID_ART, STATIC_BLOCK_BASE, len(small), len(picture), 1)], small + picture),
        "count-beyond-file": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 0, len(small), 1)], small, count=100),
        "negative-count": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 0, len(small), 1)], small, count=-1),
        "offset-beyond-file": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 5000, 10, 1)], b""),
        "run-over-1000": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE, 0, len(capped), 1)], capped),
        "last-row-and-anim": verdata([(FILE_ID_ART, STATIC_BLOCK_BASE + 16384, 0, len(small), 1),
                                      (FILE_ID_ANIM, 7, 0, 8, 1)], small),
        "count-only": u32(0),
    }

    yield "fuzz_config_lines", {
        "six-lines": b"data/ART.MUL\r\ndata/ARTIDX.MUL\r\ndata/TILEDATA.MUL\r\ndata/VERDATA.MUL\r\n"
                     b"data/animdata.mul\r\na sixth line nothing reads\r\n",
        "padded": b"  \tdata/ART.MUL \t\n\n\x01data/ARTIDX.MUL\x1f\n",
        "long-line": b"d" * 250 + b"\nnext\n",
        "line-of-199": b"x" * 199 + b"\n" + b" " * 198 + b"y\n",
        "zero-inside": b"data/AR\x00T.MUL\nsecond\n",
        "no-final-newline": b"one\ntwo",
        "windows-1252": "C:\\Spiele\\Daten\\ÄRT.MUL\r\n".encode("cp1252"),
    }

    names = ["wooden floor", "stone wall", "a name of twenty ch", "twenty characters ok", "", "\xe9t\xe9"]
    records = [tile_record(n, names[n % len(names)]) for n in range(40)]
    yield "fuzz_tile_scan", {
        "one-block": static_section(records[:32]),
        "block-and-partial": static_section(records[:37], partial=records[37][:20]),
        "header-only": u32(0x1000),
        "inside-header": b"\x01\x02\x03",
        "one-short": u32(0x1000) + records[0][:36],
        "header-of-second-block": static_section(records[:32]) + b"\x01\x02",
    }

    def roundtrip(width, height, pixels):
        return u16(width - 1) + u16(height - 1) + bytes(pixels)

    yield "fuzz_encode_roundtrip", {
        "8x8": roundtrip(8, 8, range(64)),
        "1024x1": roundtrip(1024, 1, [3, 7, 11, 2] * 16),
        "300x2": roundtrip(300, 2, [3, 0, 1, 2, 7] * 8),
        "1001x1": roundtrip(1001, 1, [3] * 70),
        "251x3": roundtrip(251, 3, [2, 3] * 48),
        "all-transparent": roundtrip(16, 16, [0, 1] * 8),
        "many-runs": roundtrip(90, 90, [3, 1] * 2048),
    }

    def rebuild(old, source):
        # The first byte says how many of the last bytes are the patch source.
        return bytes([len(source)]) + old + source

    old = verdata([(FILE_ID_ART, STATIC_BLOCK_BASE + 2, 0, 10, 1), (FILE_ID_TILES, STATIC_BLOCK_BASE + 2, 10, 6, 0)],
                  bytes(range(16)))
    yield "fuzz_verdata_rebuild", {
        "two-entries": rebuild(old, small[:20]),
        "empty-index": rebuild(u32(0), b"\x10\x20"),
        "empty-source": rebuild(old, b""),
        "index-beyond-file": rebuild(old[:30], b"abc"),
        "negative-count": rebuild(u32(0xFFFFFFFF) + bytes(20), b"abc"),
        "no-count": rebuild(b"\x01\x00", b"ab"),
    }


def main():
    for target, inputs in seeds():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("seed-*"):
            old.unlink()
        for name, data in inputs.items():
            (folder / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
