#!/usr/bin/env python3
"""Writes the money sprites of the town (assets/sprites/money/*.png): the bill printed on every bill of a
money pile (also the texture the block piles repeat, one bill per tile) and the bill icon of price labels.
Drawn with the menu sprites' helpers.

Standard library only. Run from anywhere: python3 tools/make_money_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_menu_sprites import mix, rounded, write_sprites  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "money")

PAPER = (0.42, 0.78, 0.38, 1)
INK = (0.16, 0.45, 0.18, 1)
LIGHT = (0.72, 0.93, 0.62, 1)


def bill(w, h, margin):
    """A green note: a light edge, a darker frame line and an oval with a coin mark in the middle."""
    def shade(x, y):
        if not rounded(x, y, 0, 0, w, h, margin * 0.6):
            return None
        if not rounded(x, y, margin, margin, w - margin, h - margin, margin * 0.4):
            return LIGHT
        if not rounded(x, y, margin * 1.6, margin * 1.6, w - margin * 1.6, h - margin * 1.6, margin * 0.3):
            return INK
        d = math.hypot((x - w / 2) / (h * 0.42), (y - h / 2) / (h * 0.32))
        if d < 1:
            mark = math.hypot(x - w / 2, y - h / 2) < h * 0.16
            return INK if mark else mix(PAPER, LIGHT, 0.5)
        return PAPER
    return shade


SPRITES = {
    "bill": (128, 64, bill(128, 64, 5)),
    "bill_icon": (64, 40, bill(64, 40, 3)),
}


def main():
    write_sprites(OUT, SPRITES)
    print(f"{len(SPRITES)} sprites in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
