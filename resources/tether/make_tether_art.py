#!/usr/bin/env python3
"""Draws the tether preview's logo picture as a PNG beside this script (no outside tools needed)."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "widgets"))
from make_widget_art import write_png  # noqa: E402
WIDTH, HEIGHT = 640, 320


def logo(x, y):
    # A lens: a bright ring with an iris of six blades, on a dark gradient.
    cx, cy = WIDTH / 2, HEIGHT / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    base = 18 + 20 * (1 - y / HEIGHT)
    if 110 <= r <= 124:
        edge = min(r - 110, 124 - r)
        k = min(1.0, edge / 2.0)
        return (base + (200 - base) * k, base + (40 - base) * k, base + (36 - base) * k, 255)
    if r < 104:
        angle = (math.atan2(dy, dx) + math.pi) % (math.pi / 3)
        blade = 40 + 30 * (angle / (math.pi / 3))
        if r < 34:
            return (8, 8, 10, 255)
        return (blade, blade, blade + 6, 255)
    return (base, base, base + 4, 255)


if __name__ == "__main__":
    write_png("shot_on_brontal", WIDTH, HEIGHT, logo, HERE)
