#!/usr/bin/env python3
"""Draws the widget library's pictures as PNG files beside this script (no outside tools needed)."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel, folder=HERE):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(folder, name + ".png"), "wb") as f:
        f.write(png)


def gradient(stops):
    def colour(t):
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                f = 0 if t1 == t0 else (t - t0) / (t1 - t0)
                return tuple(a + (b - a) * f for a, b in zip(c0, c1)) + (255,)
        return stops[-1][1] + (255,)
    return colour


def horizontal(name, stops, width=140, height=9):
    colour = gradient(stops)
    write_png(name, width, height, lambda x, y: colour(x / (width - 1)))


def disc(name, size, rgb, radius):
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        a = max(0.0, min(1.0, radius + 0.5 - d))
        shade = 1.0 - 0.35 * (d / radius if radius else 0)
        return tuple(v * shade for v in rgb) + (255 * a,)
    write_png(name, size, size, pixel)


def inside_triangle(px, py, pts):
    (x1, y1), (x2, y2), (x3, y3) = pts
    d1 = (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2)
    d2 = (px - x3) * (y2 - y3) - (x2 - x3) * (py - y3)
    d3 = (px - x1) * (y3 - y1) - (x3 - x1) * (py - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def triangle(name, width, height, pts, rgb=(190, 190, 190)):
    def pixel(x, y):
        hits = sum(inside_triangle(x + (i + 0.5) / 4, y + (j + 0.5) / 4, pts) for i in range(4) for j in range(4))
        return rgb + (255 * hits / 16,)
    write_png(name, width, height, pixel)


def spin_wheel():
    # 32 cells of 22 x 22, eight to a row: twelve spokes, the bright one turning one step per cell.
    def pixel(x, y):
        cell = (y // 22) * 8 + x // 22
        cx, cy = x % 22 - 10.5, y % 22 - 10.5
        r = math.hypot(cx, cy)
        if r < 4 or r > 10:
            return (0, 0, 0, 0)
        angle = (math.degrees(math.atan2(cy, cx)) + 360) % 360
        spoke = int(round(angle / 30)) % 12
        if abs(angle - spoke * 30) > 9 and abs(angle - spoke * 30) < 351:
            return (0, 0, 0, 0)
        lead = (cell * 12 // 32) % 12
        age = (lead - spoke) % 12
        return (210, 210, 210, 255 - age * 18)
    write_png("spin_wheel", 176, 88, pixel)


def emblem_system():
    # A small cog: a ring with eight teeth.
    def pixel(x, y):
        cx, cy = x - 6, y - 6
        r = math.hypot(cx, cy)
        angle = math.atan2(cy, cx)
        tooth = math.cos(8 * angle) > 0.3
        outer = 6.2 if tooth else 4.8
        return (200, 200, 200, 255) if 1.8 < r <= outer else (0, 0, 0, 0)
    write_png("emblem_system", 13, 13, pixel)


def icon(name, size, filled):
    write_png(name, size, size, lambda x, y: (190, 190, 190, 255) if filled(x, y) else (0, 0, 0, 0))


horizontal("slider_grad_kelvin", [(0.0, (118, 183, 229)), (0.4, (249, 239, 105)), (0.7, (244, 124, 37)),
                                  (1.0, (237, 30, 36))])
horizontal("slider_grad_tint", [(0.0, (157, 36, 140)), (0.5, (71, 48, 62)), (1.0, (20, 109, 55))])
disc("status_button_neutral", 14, (185, 185, 185), 5)
disc("status_button_yellow", 14, (240, 200, 40), 5)
disc("status_button_red", 14, (225, 40, 40), 5)
triangle("arrow_up", 7, 5, [(0, 5), (7, 5), (3.5, 0)])
triangle("arrow_down", 7, 5, [(0, 0), (7, 0), (3.5, 5)])
triangle("collapse-arrow-left", 16, 16, [(11, 3), (11, 13), (4, 8)])
triangle("collapse-arrow-right", 16, 16, [(5, 3), (5, 13), (12, 8)])
triangle("collapse-arrow-down", 16, 16, [(3, 5), (13, 5), (8, 12)])
spin_wheel()
emblem_system()
# Reset to metadata: a ring; reset to default: a filled dot.
icon("reset_meta", 12, lambda x, y: 3.0 < math.hypot(x - 5.5, y - 5.5) <= 5.0)
icon("reset_default", 12, lambda x, y: math.hypot(x - 5.5, y - 5.5) <= 4.0)
# Eye dropper: a slanted bar with a tip.
icon("eye_dropper", 16, lambda x, y: abs((x - 2) - (13 - y)) <= 1.5 and 2 <= x <= 14)
# View switches: four tiles, three lines.
icon("icon_view", 14, lambda x, y: (x % 7) < 5 and (y % 7) < 5)
icon("list_view", 14, lambda x, y: (y % 5) < 2 and 1 <= x <= 12)

# Folding panels: grips, title bar strips, dark arrows and the pressed close button.
def grip(name):
    # Three diagonal rows of dots towards the bottom-right corner.
    icon(name, 14, lambda x, y: (x + y) >= 13 and (x % 3 == 1) and (y % 3 == 1))


def strip(name, width, height, horizontal_rows):
    def pixel(x, y):
        t = (y / (height - 1)) if horizontal_rows else (x / (width - 1))
        shade = 80 - 74 * t
        return (shade, shade, shade, 255)
    write_png(name, width, height, pixel)


grip("scale_panel_icon_palette")
grip("scale_panel_icon_window")
strip("titlebar", 11, 25, True)
strip("titlebar_vertical", 40, 11, False)
strip("sub_titlebar_vertical", 20, 11, False)
triangle("collapse-arrow-down-dark", 11, 7, [(0, 0), (11, 0), (5.5, 7)], (110, 110, 110))
triangle("collapse-arrow-right-dark", 7, 11, [(0, 0), (0, 11), (7, 5.5)], (110, 110, 110))
write_png("buttlive", 16, 16, lambda x, y: (19, 19, 19, 255) if 0 < x < 15 and 0 < y < 15 else (60, 60, 60, 255))
triangle("collapse-arrow-up", 16, 16, [(3, 11), (13, 11), (8, 4)])


def refresh_icon(x, y):
    # A ring open at its top right, the arrow head at the gap's end.
    cx, cy = 7.5, 7.5
    r = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
    ring = 4.0 <= r <= 6.0 and not (20 <= angle <= 80)
    head = inside_triangle(x, y, [(9.0, 0.5), (14.5, 3.5), (9.5, 7.0)])
    return ring or head


icon("refresh_icon", 16, refresh_icon)
# A folder: its tab, then its body.
icon("folder", 16, lambda x, y: (2 <= x <= 7 and 3 <= y <= 4) or (2 <= x <= 13 and 5 <= y <= 12))
# Eject: a triangle over a bar.
icon("eject", 14, lambda x, y: inside_triangle(x, y, [(2, 8), (11, 8), (6.5, 2)]) or (2 <= x <= 11 and 10 <= y <= 11))
# Folder navigation: bold chevrons, back, forward and up.
def chevron(x, y, dx, dy):
    # Distance from the two strokes meeting at the point (8 + 3 dx, 8 + 3 dy).
    u, v = (x - 7.5) * dx + (y - 7.5) * dy, (x - 7.5) * dy - (y - 7.5) * dx
    return abs(u + abs(v) - 2.5) <= 1.3 and abs(v) <= 4.6


icon("go_back", 16, lambda x, y: chevron(x, y, -1, 0))
icon("go_forward", 16, lambda x, y: chevron(x, y, 1, 0))
icon("go_up", 16, lambda x, y: chevron(x, y, 0, -1))
