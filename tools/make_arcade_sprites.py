#!/usr/bin/env python3
"""Writes the town's sprites (assets/sprites/arcade/*.png): the product icons shown on shelf and progress
labels and on the product pad's rows, the progress ring that fills while an item changes hands, the
worker and customer badges of the upgrade rows. Drawn with the menu sprites' helpers.

Standard library only. Run from anywhere: python3 tools/make_arcade_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_menu_sprites import mix, rounded, write_sprites  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "arcade")


def apple(size):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        # Two overlapping lobes make the body, a stalk and a leaf on top.
        lobes = min(math.hypot(u - 24, v - 38), math.hypot(u - 40, v - 38))
        if lobes < 20 and v > 16:
            t = max(0.0, min(1.0, (u - 10) / 44))
            light = 1 - min(1.0, math.hypot(u - 22, v - 28) / 12)
            return mix(mix((0.95, 0.22, 0.18, 1), (0.7, 0.08, 0.08, 1), t), (1, 0.65, 0.6, 1), max(0, light) * 0.7)
        if 30 < u < 34 and 8 < v < 20:
            return (0.42, 0.26, 0.12, 1)
        if math.hypot((u - 42) / 9, (v - 12) / 4.5) < 1:
            return (0.3, 0.72, 0.25, 1)
        return None
    return shade


def bread(size):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        if not rounded(u, v, 6, 18, 58, 50, 14):
            return None
        # Scores across the crust.
        for cut in (20, 32, 44):
            if abs((u - cut) + (v - 26) * 0.5) < 1.6 and 20 < v < 34:
                return (0.93, 0.78, 0.5, 1)
        return mix((0.9, 0.6, 0.25, 1), (0.62, 0.36, 0.12, 1), (v - 18) / 32)
    return shade


def ring(size):
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c) / c
        return (1, 1, 1, 1) if 0.7 < d < 0.97 else None
    return shade


def person(size, body, head):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        if math.hypot(u - 32, v - 18) < 11:
            return head
        if rounded(u, v, 14, 32, 50, 62, 12):
            return body
        return None
    return shade


SPRITES = {
    "apple": (64, 64, apple(64)),
    "bread": (64, 64, bread(64)),
    "ring": (96, 96, ring(96)),
    "worker": (64, 64, person(64, (0.2, 0.5, 0.9, 1), (1, 0.82, 0.66, 1))),
    "customer": (64, 64, person(64, (0.9, 0.45, 0.2, 1), (1, 0.82, 0.66, 1))),
}


def main():
    write_sprites(OUT, SPRITES)
    print(f"{len(SPRITES)} sprites in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
