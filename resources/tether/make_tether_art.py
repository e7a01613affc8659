#!/usr/bin/env python3
"""Draws the tether preview's logo picture as a PNG beside this script (no outside tools needed)."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 640, 320


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(png)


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
    write_png("shot_on_brontal", WIDTH, HEIGHT, logo)
