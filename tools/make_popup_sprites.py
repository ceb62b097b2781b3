#!/usr/bin/env python3
"""Writes the popups' sprites (assets/sprites/popups/*.png): the settings popup's switch boxes, its
close cross, the music note and the speaker (on and off), and the glow that fills a slot button while
it is held for the slot popup, drawn with the menu sprites' helpers.

Standard library only. Run from anywhere: python3 tools/make_popup_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_menu_sprites import WHITE, mix, polygon, rounded, write_sprites  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "popups")

GREEN_TOP, GREEN_BOTTOM = (0.45, 0.86, 0.4, 1), (0.26, 0.66, 0.28, 1)
DARK_EDGE, DARK_FILL = (0.55, 0.6, 0.68, 1), (0.14, 0.16, 0.2, 1)


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half_width


def check_box(size, on):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        if not rounded(u, v, 2, 2, 62, 62, 14):
            return None
        if on:
            tick = near_segment(u, v, 16, 33, 27, 44, 5) or near_segment(u, v, 27, 44, 48, 20, 5)
            return WHITE if tick else mix(GREEN_TOP, GREEN_BOTTOM, v / 64)
        # An empty box: a light rim round a dark well.
        return DARK_FILL if rounded(u, v, 8, 8, 56, 56, 9) else DARK_EDGE
    return shade


def cross(size):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        if near_segment(u, v, 16, 16, 48, 48, 5.5) or near_segment(u, v, 48, 16, 16, 48, 5.5):
            return WHITE
        return None
    return shade


def note(size):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        heads = math.hypot((u - 20) / 1.25, v - 48) <= 7 or math.hypot((u - 44) / 1.25, v - 42) <= 7
        stems = (25 <= u <= 29 and 14 <= v <= 48) or (49 <= u <= 53 and 8 <= v <= 42)
        beam = polygon([(25, 14), (53, 8), (53, 16), (25, 22)], u, v)
        return WHITE if heads or stems or beam else None
    return shade


def speaker(size, on):
    s = size / 64

    def shade(x, y):
        u, v = x / s, y / s
        body = polygon([(8, 24), (20, 24), (34, 10), (34, 54), (20, 40), (8, 40)], u, v)
        if on:
            r = math.hypot(u - 34, v - 32)
            waves = u > 38 and abs(v - 32) < (u - 34) * 1.1 and (12 <= r <= 16 or 21 <= r <= 25)
            return WHITE if body or waves else None
        slash = near_segment(u, v, 40, 20, 58, 44, 3.5) or near_segment(u, v, 58, 20, 40, 44, 3.5)
        return WHITE if body or slash else None
    return shade


def hold_fill(size):
    """A rounded tile the size of a slot button, brighter at its rim; the button's tint colours it."""
    s = size / 128

    def shade(x, y):
        u, v = x / s, y / s
        if not rounded(u, v, 3, 3, 125, 125, 23):
            return None
        rim = not rounded(u, v, 10, 10, 118, 118, 17)
        return (1, 1, 1, 1) if rim else (1, 1, 1, 0.55)
    return shade


SPRITES = {
    "check_off": (64, 64, check_box(64, False)),
    "check_on": (64, 64, check_box(64, True)),
    "close": (64, 64, cross(64)),
    "music": (64, 64, note(64)),
    "sound_on": (64, 64, speaker(64, True)),
    "sound_off": (64, 64, speaker(64, False)),
    "hold_fill": (128, 128, hold_fill(128)),
}


def main():
    write_sprites(OUT, SPRITES)
    print(f"{len(SPRITES)} sprites in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
