#!/usr/bin/env python3
"""Writes the shop's sprites (assets/sprites/shop/*.png): the slot tiles in both states, the remove and
add marks, the upgrade and equip marks; and one icon per catalogue item (assets/sprites/shop/items/*.png),
drawn in colour so that a list of guns or skills reads at a glance. Shapes are antialiased by 4 x 4
supersampling.

Standard library only; shares its drawing helpers with make_menu_sprites.py.
Run from anywhere: python3 tools/make_shop_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_menu_sprites as m  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "shop")
WHITE = m.WHITE


def remove_mark(size):
    def cross(u, v):  # at 45 degrees
        a, b = abs(u + v) / math.sqrt(2), abs(u - v) / math.sqrt(2)
        return (a < 0.13 and b < 0.5) or (b < 0.13 and a < 0.5)
    return m.badge(size, cross, (0.55, 0.08, 0.08, 1), (0.95, 0.3, 0.25, 1), (0.78, 0.14, 0.12, 1))


def add_mark(size):
    c = size / 2

    def shade(x, y):
        u, v = abs(x - c) / c, abs(y - c) / c
        if (u < 0.1 and v < 0.62) or (v < 0.1 and u < 0.62):
            return WHITE
        return None
    return shade


def up_arrow(size):
    s = size / 64
    pts = [(32, 6), (58, 34), (42, 34), (42, 58), (22, 58), (22, 34), (6, 34)]
    return lambda x, y: WHITE if m.polygon(pts, x / s, y / s) else None


def check_mark(size):
    s = size / 64
    pts = [(6, 34), (16, 24), (26, 36), (50, 10), (60, 20), (26, 56)]
    return lambda x, y: WHITE if m.polygon(pts, x / s, y / s) else None


# ---- item icons ----------------------------------------------------------------------------------------
# Each icon is a list of (shape, colour) layers drawn in order on a 64-unit grid, y down; a shape is a
# function (u, v) -> bool in those units. Colours get a light top and a darker bottom, and every shape
# a dark rim, so icons read on both the dark list and the bright selected entry.

def rect(x0, y0, x1, y1, r=0):
    return lambda u, v: m.rounded(u, v, x0, y0, x1, y1, r) if r else (x0 <= u <= x1 and y0 <= v <= y1)


def circle(cx, cy, r):
    return lambda u, v: math.hypot(u - cx, v - cy) <= r


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 <= math.hypot(u - cx, v - cy) <= r1


def poly(pts):
    return lambda u, v: m.polygon(pts, u, v)


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


STEEL = (0.62, 0.68, 0.76)
DARK = (0.26, 0.29, 0.34)
ORANGE = (0.98, 0.6, 0.16)
RED = (0.9, 0.26, 0.22)
GREEN = (0.36, 0.8, 0.4)
BLUE = (0.3, 0.62, 0.95)
PURPLE = (0.66, 0.45, 0.95)
YELLOW = (0.98, 0.84, 0.25)
TEAL = (0.3, 0.85, 0.8)
RUBBER = (0.2, 0.21, 0.24)


def car(body, cab, colour, wheels_r=8, wheel_y=46, lift=0):
    return [
        (union(body, cab), colour),
        (rect(20, 22 - lift, 40, 30 - lift, 2), (0.55, 0.8, 0.95)),
        (union(circle(17, wheel_y, wheels_r), circle(47, wheel_y, wheels_r)), RUBBER),
        (union(circle(17, wheel_y, wheels_r * 0.45), circle(47, wheel_y, wheels_r * 0.45)), STEEL),
    ]


def spiky(cx, cy, r0, r1, n):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r0
        a = i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


ICONS = {
    # bodies
    "Buggy": car(poly([(6, 42), (10, 30), (54, 30), (58, 42)]), rect(18, 18, 42, 32, 3), ORANGE),
    "Jeep": car(rect(6, 28, 58, 44, 4), rect(14, 14, 46, 30, 3), (0.35, 0.65, 0.35)),
    "Truck": car(rect(4, 24, 60, 44, 3), rect(36, 12, 58, 28, 3), (0.85, 0.72, 0.2), wheels_r=9, wheel_y=45),
    # top guns
    "MG_Small": [(union(rect(6, 26, 40, 38, 3), rect(36, 29, 60, 34)), STEEL),
                 (rect(14, 38, 28, 52, 2), DARK)],
    "MG_Heavy": [(union(rect(4, 22, 38, 42, 4), rect(34, 24, 62, 30), rect(34, 34, 62, 40)), (0.5, 0.55, 0.62)),
                 (rect(10, 42, 30, 56, 2), DARK), (rect(8, 26, 20, 38, 2), ORANGE)],
    "RocketLauncher": [(rect(6, 24, 50, 40, 6), (0.45, 0.55, 0.42)),
                       (poly([(46, 26), (62, 32), (46, 38)]), RED), (rect(18, 40, 28, 54, 2), DARK)],
    "GrenadeLauncher": [(union(rect(8, 24, 52, 38, 4), circle(24, 40, 12)), (0.52, 0.5, 0.44)),
                        (circle(24, 40, 6), DARK), (rect(50, 26, 60, 36, 2), STEEL)],
    "SideGuns": [(union(rect(4, 14, 34, 24, 3), rect(30, 16, 48, 21)), STEEL),
                 (union(rect(16, 40, 46, 50, 3), rect(42, 42, 60, 47)), STEEL),
                 (union(rect(10, 24, 18, 30), rect(22, 50, 30, 56)), DARK)],
    # rear, bullbars
    "WreckingBall": [(union(*[circle(12 + i * 5, 10 + i * 5, 3.2) for i in range(5)]), STEEL),
                     (circle(38, 38, 18), DARK), (circle(32, 32, 5), (0.55, 0.6, 0.68))],
    "BullBarSteel": [(union(rect(4, 20, 60, 28, 3), rect(4, 40, 60, 48, 3), rect(10, 16, 18, 52, 3),
                            rect(46, 16, 54, 52, 3)), STEEL)],
    "BullBarSpiked": [(union(*[poly([(10 + i * 11, 22), (15 + i * 11, 6), (20 + i * 11, 22)]) for i in range(5)]), (0.85, 0.88, 0.92)),
                      (union(rect(4, 22, 60, 30, 3), rect(4, 42, 60, 50, 3), rect(10, 20, 18, 56, 3),
                             rect(46, 20, 54, 56, 3)), (0.5, 0.54, 0.6))],
    # boosts
    "NitroBoost": [(rect(20, 14, 44, 58, 8), BLUE), (rect(27, 6, 37, 16, 2), STEEL), (rect(20, 30, 44, 38), WHITE[:3])],
    "NitroBoostPro": [(poly([(24, 44), (32, 62), (40, 44)]), ORANGE), (rect(20, 8, 44, 48, 8), RED),
                      (rect(27, 2, 37, 10, 2), STEEL), (rect(20, 22, 44, 30), YELLOW)],
    # wheels
    "WheelsStreet": [(circle(32, 32, 27), RUBBER), (circle(32, 32, 15), STEEL), (circle(32, 32, 5), DARK)],
    "WheelsOffroad": [(spiky(32, 32, 25, 30, 12), RUBBER), (circle(32, 32, 13), (0.85, 0.7, 0.3)),
                      (circle(32, 32, 4), DARK)],
    # skills
    "AirStrike": [(poly([(32, 4), (38, 22), (60, 34), (60, 40), (38, 34), (36, 50), (44, 58), (20, 58), (28, 50),
                         (26, 34), (4, 40), (4, 34), (26, 22)]), (0.55, 0.62, 0.7)),
                  (circle(32, 16, 3), (0.55, 0.8, 0.95))],
    "Drone": [(union(rect(12, 28, 52, 36, 3), rect(26, 22, 38, 42, 4)), DARK),
              (union(*[rect(x - 10, y - 3, x + 10, y + 3, 3) for x, y in ((12, 20), (52, 20), (12, 44), (52, 44))]), TEAL),
              (circle(32, 32, 4), RED)],
    "Magnet": [(minus(union(ring(32, 30, 12, 26), rect(6, 30, 58, 50)), union(circle(32, 30, 12), rect(18, 30, 46, 52))), RED),
               (union(rect(6, 44, 20, 56), rect(44, 44, 58, 56)), STEEL)],
    "Mines": [(spiky(32, 36, 18, 26, 8), DARK), (circle(32, 36, 16), (0.55, 0.52, 0.4)), (circle(32, 36, 5), RED)],
    "Shield": [(poly([(32, 4), (58, 14), (54, 40), (32, 60), (10, 40), (6, 14)]), BLUE),
               (poly([(32, 12), (50, 19), (47, 38), (32, 52)]), (0.55, 0.8, 1))],
}


def icon(layers, size):
    s = size / 64
    rim = 2.0  # units of dark edge round every layer

    def shade(x, y):
        u, v = x / s, y / s
        out = None
        for shape, colour in layers:
            if shape(u, v):
                t = v / 64
                lit = tuple(min(1.0, c * (1.18 - 0.36 * t)) for c in colour[:3])
                # Darker where the shape ends within the rim.
                edge = not (shape(u - rim, v) and shape(u + rim, v) and shape(u, v - rim) and shape(u, v + rim))
                out = tuple(c * 0.45 for c in lit) + (1,) if edge else lit + (1,)
        return out
    return shade


SPRITES = {
    # name: (width, height, shade, 9-slice border or None)
    "slot_off": (128, 128, m.tile(128, 24, 5, (0.2, 0.22, 0.28, 1), (0.12, 0.13, 0.17, 1), (0.36, 0.4, 0.48, 1)),
                 None),
    "slot_on": (128, 128, m.tile(128, 24, 8, (0.36, 0.3, 0.2, 1), (0.2, 0.15, 0.1, 1), (1, 0.66, 0.2, 1)), None),
    "remove": (64, 64, remove_mark(64), None),
    "add": (64, 64, add_mark(64), None),
    "upgrade": (64, 64, up_arrow(64), None),
    "check": (64, 64, check_mark(64), None),
}


def main():
    m.write_sprites(OUT, SPRITES)
    items = os.path.join(OUT, "items")
    os.makedirs(items, exist_ok=True)
    for name, layers in ICONS.items():
        m.png(os.path.join(items, name + ".png"), 128, 128, m.render(128, 128, icon(layers, 128)))
    print(f"{len(SPRITES)} sprites and {len(ICONS)} item icons in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
