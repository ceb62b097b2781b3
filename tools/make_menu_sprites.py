#!/usr/bin/env python3
"""Writes the main menu's sprites (assets/sprites/menu/*.png, with 9-slice records beside the
stretchable ones): rounded panels and buttons, the level tiles in both states, the lock, arrows, the
coin and diamond of the top bar. Shapes are antialiased by 4 x 4 supersampling.

Standard library only (zlib + struct). Run from anywhere: python3 tools/make_menu_sprites.py
"""
import json
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "menu")
SS = 4


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 or None, in pixel coordinates, y down; averaged per pixel."""
    out = bytearray(w * h * 4)
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            i = (py * w + px) * 4
            if a > 0:
                out[i:i + 4] = bytes([round(acc[0] / acc[3] * 255), round(acc[1] / acc[3] * 255),
                                      round(acc[2] / acc[3] * 255), round(a * 255)])
    return out


def rounded(x, y, x0, y0, x1, y1, r):
    """Whether (x, y) is inside the rounded rectangle."""
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points, x, y):
    hit = False
    n = len(points)
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


WHITE = (1, 1, 1, 1)


def panel(size, radius):
    # White, so the image colour tints it.
    return lambda x, y: WHITE if rounded(x, y, 0, 0, size, size, radius) else None


def button(size, radius, lip):
    # A lighter face on a darker lip along the bottom: a pressable key once tinted.
    def shade(x, y):
        if not rounded(x, y, 0, 0, size, size, radius):
            return None
        if not rounded(x, y, 0, 0, size, size - lip, radius):
            return (0.62, 0.62, 0.62, 1)
        t = y / (size - lip)
        return mix((1, 1, 1, 1), (0.86, 0.86, 0.86, 1), t)
    return shade


def tile(size, radius, edge, fill_top, fill_bottom, edge_colour):
    def shade(x, y):
        if not rounded(x, y, 0, 0, size, size, radius):
            return None
        if not rounded(x, y, edge, edge, size - edge, size - edge, radius - edge):
            return edge_colour
        return mix(fill_top, fill_bottom, y / size)
    return shade


def lock(size):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        body = rounded(u, v, 12, 28, 52, 58, 6)
        ring = 11 <= math.hypot(u - 32, v - 26) <= 17 and v <= 28
        legs = (15 <= u <= 21 or 43 <= u <= 49) and 24 <= v <= 30
        hole = math.hypot(u - 32, v - 40) <= 4.5 or (abs(u - 32) <= 2 and 40 <= v <= 50)
        if (body and not hole) or ring or legs:
            return WHITE
        return None
    return shade


def chevron(size, right):
    s = size / 64
    pts = [(22, 8), (48, 32), (22, 56), (14, 48), (32, 32), (14, 16)]
    if not right:
        pts = [(64 - px, py) for px, py in pts]
    return lambda x, y: WHITE if polygon(pts, x / s, y / s) else None


def back(size):
    s = size / 64
    pts = [(8, 32), (30, 10), (38, 18), (28, 27), (56, 27), (56, 37), (28, 37), (38, 46), (30, 54)]
    return lambda x, y: WHITE if polygon(pts, x / s, y / s) else None


def play(size):
    s = size / 64
    return lambda x, y: WHITE if polygon([(16, 8), (56, 32), (16, 56)], x / s, y / s) else None


def coin(size):
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 0.96:
            return None
        if d > 0.8:
            return (0.78, 0.5, 0.08, 1)
        if 0.56 < d < 0.64:
            return (0.88, 0.62, 0.12, 1)
        # A highlight towards the upper left.
        t = max(0.0, min(1.0, ((x - c) + (y - c)) / (2 * c) + 0.5))
        return mix((1, 0.9, 0.4, 1), (0.96, 0.7, 0.15, 1), t)
    return shade


def diamond(size):
    s = size / 64
    top = [(14, 22), (24, 10), (40, 10), (50, 22)]
    outline = [(6, 22), (20, 8), (44, 8), (58, 22), (32, 58)]

    def shade(x, y):
        u, v = x / s, y / s
        if not polygon(outline, u, v):
            return None
        if v < 22:
            return (0.72, 0.97, 1, 1) if polygon(top, u, v) else (0.45, 0.85, 0.98, 1)
        # Facets below the girdle, lighter on the left.
        return (0.3, 0.75, 0.95, 1) if u < 32 - (v - 22) * 0.2 else (0.12, 0.52, 0.82, 1)
    return shade


def badge(size, mark, rim, face_top, face_bottom):
    """A round button: a white `mark(u, v)` (u and v from -1 to 1 about the centre) on a face shaded from
    `face_top` down to `face_bottom`, inside a `rim`."""
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > c * 0.96:
            return None
        if mark((x - c) / c, (y - c) / c):
            return WHITE
        if d > c * 0.84:
            return rim
        return mix(face_top, face_bottom, y / size)
    return shade


def plus_button(size):
    def plus(u, v):
        u, v = abs(u), abs(v)
        return (u < 0.14 and v < 0.52) or (v < 0.14 and u < 0.52)
    return badge(size, plus, (0.16, 0.52, 0.2, 1), (0.45, 0.86, 0.4, 1), (0.26, 0.66, 0.28, 1))


def background(w, h):
    top, bottom = (0.11, 0.15, 0.23, 1), (0.03, 0.04, 0.07, 1)

    def shade(x, y):
        return mix(top, bottom, y / h)
    return shade


def stripe(w, h):
    # The accent line under the title: bright in the middle, fading out at both ends.
    def shade(x, y):
        t = 1 - abs(x / w * 2 - 1)
        return (1, 1, 1, min(1.0, t * 1.6))
    return shade


SPRITES = {
    # name: (width, height, shade, 9-slice border or None)
    "panel": (96, 96, panel(96, 28), [32, 32, 32, 32]),
    "button": (96, 96, button(96, 26, 10), [32, 32, 32, 32]),
    "pill": (68, 68, panel(68, 34), [34, 34, 34, 34]),
    "level_off": (128, 128, tile(128, 26, 5, (0.24, 0.27, 0.33, 1), (0.16, 0.18, 0.23, 1), (0.38, 0.42, 0.5, 1)),
                  None),
    "level_on": (128, 128, tile(128, 26, 8, (1, 0.72, 0.26, 1), (0.93, 0.5, 0.1, 1), (1, 1, 1, 1)), None),
    "lock": (64, 64, lock(64), None),
    "arrow_left": (64, 64, chevron(64, False), None),
    "arrow_right": (64, 64, chevron(64, True), None),
    "back": (64, 64, back(64), None),
    "play": (64, 64, play(64), None),
    "coin": (64, 64, coin(64), None),
    "diamond": (64, 64, diamond(64), None),
    "plus": (64, 64, plus_button(64), None),
    "background": (16, 256, background(16, 256), None),
    "stripe": (128, 8, stripe(128, 8), None),
}


def write_sprites(out, sprites):
    """Writes each sprite of `sprites` (name: (width, height, shade) or (width, height, shade, border)) as
    out/name.png; where a border is given, its 9-slice record beside it (out/name.sprite.json), which
    a border of None removes."""
    os.makedirs(out, exist_ok=True)
    for name, (w, h, shade, *border) in sprites.items():
        png(os.path.join(out, name + ".png"), w, h, render(w, h, shade))
        if not border:
            continue
        record = os.path.join(out, name + ".sprite.json")
        if border[0]:
            with open(record, "w") as f:
                json.dump({"type": "SpriteSettings", "border": border[0]}, f)
                f.write("\n")
        elif os.path.exists(record):
            os.remove(record)


def main():
    write_sprites(OUT, SPRITES)
    print(f"{len(SPRITES)} sprites in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
