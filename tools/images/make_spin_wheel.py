#!/usr/bin/env python3
"""Draws the viewer's delay indicator: 8 x 4 tiles of 22 px, a ring of twelve dots whose bright head
moves one step per tile (32 steps per turn). Writes an RGBA PNG with the standard library only."""
import math
import struct
import sys
import zlib

TILE, COLS, ROWS, DOTS = 22, 8, 4, 12


def pixel(tile, x, y):
    cx = cy = (TILE - 1) / 2.0
    head = tile / (COLS * ROWS) * 2 * math.pi
    alpha = 0.0
    for d in range(DOTS):
        angle = d / DOTS * 2 * math.pi
        px, py = cx + 7.5 * math.sin(angle), cy - 7.5 * math.cos(angle)
        cover = max(0.0, min(1.0, 2.2 - math.hypot(x - px, y - py)))
        behind = (head - angle) % (2 * math.pi) / (2 * math.pi)
        alpha = max(alpha, cover * (1.0 - 0.85 * behind))
    return (255, 255, 255, int(round(alpha * 255)))


def main(path):
    width, height = TILE * COLS, TILE * ROWS
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            tile = (y // TILE) * COLS + x // TILE
            rows.extend(pixel(tile, x % TILE, y % TILE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/images/file_browser/spin_wheel.png")
