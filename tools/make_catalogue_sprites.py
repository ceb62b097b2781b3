#!/usr/bin/env python3
"""Writes the catalogue's placeholder icons (assets/sprites/catalogue/*.png): one simple white shape
per property title and per item kind, 64 x 64 RGBA, tinted in the game by each entry's colour.

Standard library only (zlib + struct). Run from anywhere: python3 tools/make_catalogue_sprites.py
"""
import math
import os
import struct
import zlib

SIZE = 64
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "catalogue")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def draw(inside):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            # centred coordinates in -1..1, y up
            u = (x + 0.5) / SIZE * 2 - 1
            v = 1 - (y + 0.5) / SIZE * 2
            row += [255, 255, 255, 255] if inside(u, v) else [0, 0, 0, 0]
        rows.append(row)
    return rows


def polygon(points):
    def inside(u, v):
        hit = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def star(spikes, outer, inner):
    pts = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi / 2 + i * math.pi / spikes
        pts.append((r * math.cos(a), r * math.sin(a)))
    return polygon(pts)


SHAPES = {
    # property titles
    "speed": polygon([(-0.8, 0.6), (0.1, 0.6), (0.8, 0), (0.1, -0.6), (-0.8, -0.6), (-0.1, 0)]),
    "acceleration": polygon([(-0.8, -0.7), (0.8, -0.7), (0.8, 0.7)]),
    "health": lambda u, v: (abs(u) < 0.25 and abs(v) < 0.8) or (abs(v) < 0.25 and abs(u) < 0.8),
    "turbo": polygon([(0.2, 0.9), (-0.6, -0.1), (-0.05, -0.1), (-0.25, -0.9), (0.6, 0.15), (0.05, 0.15)]),
    "grip": lambda u, v: 0.45 < math.hypot(u, v) < 0.85 or math.hypot(u, v) < 0.2,
    "damage": star(8, 0.9, 0.45),
    "firerate": lambda u, v: any(abs(u - c) < 0.14 and abs(v) < 0.75 for c in (-0.5, 0, 0.5)),
    "range": lambda u, v: abs(math.hypot(u, v) - 0.75) < 0.1 or abs(math.hypot(u, v) - 0.35) < 0.1,
    "duration": lambda u, v: abs(math.hypot(u, v) - 0.75) < 0.12 or (abs(u) < 0.08 and 0 < v < 0.6),
    "cooldown": lambda u, v: math.hypot(u, v) < 0.85 and not (u > 0 and v > 0),
    "capacity": lambda u, v: abs(u) < 0.5 and -0.85 < v < 0.7 or abs(u) < 0.2 and v <= 0.85,
    "default": lambda u, v: math.hypot(u, v) < 0.6,
    # item kinds
    "body": lambda u, v: (abs(u) < 0.85 and -0.35 < v < 0.15) or (abs(u) < 0.45 and 0.15 <= v < 0.5) or
                         math.hypot(u + 0.5, v + 0.45) < 0.22 or math.hypot(u - 0.5, v + 0.45) < 0.22,
    "wheel": lambda u, v: 0.3 < math.hypot(u, v) < 0.85,
    "bullbar": lambda u, v: (abs(v + 0.5) < 0.12 or abs(v - 0.1) < 0.12) and abs(u) < 0.85 or
                            abs(abs(u) - 0.6) < 0.1 and -0.6 < v < 0.6,
    "boost": polygon([(0, 0.9), (0.45, 0.2), (0.25, 0.2), (0.25, -0.8), (-0.25, -0.8), (-0.25, 0.2),
                      (-0.45, 0.2)]),
    "gun": lambda u, v: (-0.8 < u < 0.9 and abs(v - 0.2) < 0.14) or (-0.8 < u < -0.1 and -0.7 < v < 0.2),
    "skill": star(5, 0.9, 0.4),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, inside in SHAPES.items():
        png(os.path.join(OUT, name + ".png"), draw(inside))
    print(f"{len(SHAPES)} sprites in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
