#!/usr/bin/env python3
"""Writes the ground textures under assets/textures/ground/ (tiling PNGs, 256x256).

Each is value noise over a few octaves that wraps at the edges, so the tiles meet without a seam,
with speckles and darker patches per kind of ground. The material's colour tints it, so the textures
stay near white and one texture serves several palettes. Made here; same licence as the project.
Reproducible byte for byte: fixed seeds, no timestamps in the files.

    python3 tools/make_textures.py
"""
import math
import os
import random
import struct
import zlib

SIZE = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "ground")


def lattice(rng, n):
    return [[rng.random() for _ in range(n)] for _ in range(n)]


def smooth(t):
    return t * t * (3 - 2 * t)


def noise(grid, n, x, y):
    # Bilinear value noise on an n×n lattice that wraps, sampled at x, y in 0..1.
    fx, fy = x * n, y * n
    x0, y0 = int(math.floor(fx)) % n, int(math.floor(fy)) % n
    x1, y1 = (x0 + 1) % n, (y0 + 1) % n
    tx, ty = smooth(fx - math.floor(fx)), smooth(fy - math.floor(fy))
    a = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * tx
    b = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * tx
    return a + (b - a) * ty


def fbm(rng, octaves):
    grids = [(lattice(rng, n), n, w) for n, w in octaves]
    total = sum(w for _, _, w in grids)

    def f(x, y):
        return sum(noise(g, n, x, y) * w for g, n, w in grids) / total

    return f


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def make(name, seed, octaves, lo, hi, tint, speckle=0.0, speckle_dark=0.5, cracks=0.0):
    rng = random.Random(seed)
    base = fbm(rng, octaves)
    patches = fbm(rng, [(4, 1.0), (8, 0.5)])
    crack = fbm(rng, [(16, 1.0), (32, 0.4)])
    rows = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            x, y = i / SIZE, j / SIZE
            v = lo + (hi - lo) * base(x, y)
            v *= 0.85 + 0.3 * patches(x, y)
            if cracks and abs(crack(x, y) - 0.5) < cracks:
                v *= 0.7
            if speckle and rng.random() < speckle:
                v *= speckle_dark if rng.random() < 0.6 else 1.15
            row += [max(0, min(255, int(v * t * 255))) for t in tint]
        rows.append(row)
    png(os.path.join(OUT, name + ".png"), rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    make("Dirt", 11, [(8, 1.0), (16, 0.6), (64, 0.35)], 0.74, 1.0, (1.0, 0.97, 0.92), speckle=0.03, speckle_dark=0.75)
    make("Grass", 12, [(8, 1.0), (32, 0.7), (128, 0.5)], 0.68, 1.0, (0.95, 1.0, 0.9), speckle=0.06, speckle_dark=0.8)
    make("Sand", 13, [(4, 1.0), (16, 0.4), (128, 0.25)], 0.75, 1.0, (1.0, 0.98, 0.94), speckle=0.02, speckle_dark=0.8)
    make("Ash", 14, [(8, 1.0), (16, 0.8), (64, 0.4)], 0.66, 1.0, (1.0, 0.98, 0.97), speckle=0.04, speckle_dark=0.6)
    make("Concrete", 15, [(16, 1.0), (64, 0.5), (128, 0.3)], 0.75, 1.0, (1.0, 1.0, 1.0), speckle=0.03, cracks=0.012)


if __name__ == "__main__":
    main()
