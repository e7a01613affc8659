#!/usr/bin/env python3
"""Draws the stock thumbnails and the viewer slider's pictures as PNG files beside this script."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 3  # per axis, for smooth edges


def write_png(name, width, height, pixel, alpha=True):
    channels = 4 if alpha else 3
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)[:channels]))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(png)


def layered(width, height, layers, background=(0, 0, 0, 0)):
    """A picture of shapes painted in order: each layer is (inside(x, y), rgba). Edges are supersampled."""
    def pixel(px, py):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = px + (sx + 0.5) / SAMPLES
                y = py + (sy + 0.5) / SAMPLES
                colour = background
                for inside, rgba in layers:
                    if inside(x, y):
                        colour = rgba
                a = colour[3] / 255.0
                acc[0] += colour[0] * a
                acc[1] += colour[1] * a
                acc[2] += colour[2] * a
                acc[3] += a
        n = SAMPLES * SAMPLES
        if acc[3] == 0:
            return (0, 0, 0, 0)
        return (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], 255 * acc[3] / n)
    return pixel


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return inside


def ellipse(cx, cy, rx, ry, tilt=0.0):
    c, s = math.cos(tilt), math.sin(tilt)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# The audio picture, 940 x 550 without alpha: a staff with two beamed notes, in greys.
def notes():
    staff = [lambda x, y, k=k: 90 <= x <= 850 and abs(y - (175 + 50 * k)) <= 2 for k in range(5)]
    ink = (205, 205, 205, 255)
    note = union(ellipse(390, 380, 48, 32, -0.35), ellipse(570, 340, 48, 32, -0.35),
                 lambda x, y: 428 <= x <= 440 and 150 <= y <= 372,
                 lambda x, y: 608 <= x <= 620 and 110 <= y <= 332,
                 polygon([(428, 150), (620, 110), (620, 150), (428, 190)]))
    layers = [(s, (85, 85, 85, 255)) for s in staff] + [(note, ink)]
    write_png("notes", 940, 550, layered(940, 550, layers, (34, 34, 34, 255)), alpha=False)


# The folder picture, 170 x 170: a tab and a body, the front flap a shade lighter.
def folder():
    back = union(rounded(14, 34, 80, 60, 6), rounded(14, 46, 156, 140, 8))
    front = rounded(14, 62, 156, 140, 8)
    write_png("folder", 170, 170, layered(170, 170, [(back, (120, 120, 124, 255)), (front, (160, 160, 165, 255))]))


# Our mark, 170 x 170: a ring around a slanted Z.
def zarn_logo():
    ring = lambda x, y: 62 <= math.hypot(x - 85, y - 85) <= 76
    zed = union(lambda x, y: 52 <= x <= 118 and 50 <= y <= 64,
                lambda x, y: 52 <= x <= 118 and 106 <= y <= 120,
                polygon([(102, 64), (118, 64), (68, 106), (52, 106)]))
    write_png("zarn_logo", 170, 170, layered(170, 170, [(ring, (200, 200, 200, 255)), (zed, (200, 200, 200, 255))]))


# The sequence tile, 86 x 90: a strip of film with sprocket holes along both edges.
def slug_tile():
    body = rounded(4, 6, 82, 84, 5)
    holes = union(*[rounded(10 + 14 * k, 10, 18 + 14 * k, 18, 1.5) for k in range(5)],
                  *[rounded(10 + 14 * k, 72, 18 + 14 * k, 80, 1.5) for k in range(5)])
    frame = rounded(10, 24, 76, 66, 3)
    write_png("slug_tile", 86, 90, layered(86, 90, [(body, (70, 70, 74, 255)), (holes, (0, 0, 0, 0)),
                                                   (frame, (140, 140, 146, 255))]))


# The generic file, 128 x 128: a page with a folded corner and three lines of text.
def generic_file():
    page = polygon([(24, 8), (82, 8), (104, 30), (104, 120), (24, 120)])
    corner = polygon([(82, 8), (104, 30), (82, 30)])
    lines = union(*[rounded(36, 50 + 18 * k, 92 - 12 * (k == 2), 56 + 18 * k, 2) for k in range(3)])
    write_png("file", 128, 128, layered(128, 128, [(page, (185, 185, 185, 255)), (corner, (130, 130, 130, 255)),
                                                   (lines, (110, 110, 110, 255))]))


# The viewer slider: a thin light handle, a marker flag (drawn at a quarter size) and its hidden form.
def slider_art():
    write_png("handle", 3, 20, lambda x, y: (230, 230, 230, 255) if x == 1 else (150, 150, 150, 255))
    flag = polygon([(0, 0), (44, 0), (22, 28)])
    write_png("marker", 44, 28, layered(44, 28, [(flag, (235, 160, 30, 255))]))
    edge = polygon([(0, 0), (11, 0), (5.5, 7)])
    hollow = polygon([(2.2, 1.2), (8.8, 1.2), (5.5, 5.2)])
    write_png("marker_hidden", 11, 7, layered(11, 7, [(edge, (150, 150, 150, 255)), (hollow, (0, 0, 0, 0))]))


# The playback-channel markers, 12 x 12: a filled dot in a ring for a track with slugs, the ring alone else.
def radio_buttons():
    ring = ellipse(6, 6, 5.5, 5.5)
    hollow = ellipse(6, 6, 4.2, 4.2)
    dot = ellipse(6, 6, 2.6, 2.6)
    write_png("radio_button_on", 12, 12, layered(12, 12, [(ring, (170, 170, 170, 255)), (hollow, (0, 0, 0, 0)),
                                                          (dot, (90, 200, 90, 255))]))
    write_png("radio_button_off", 12, 12, layered(12, 12, [(ring, (120, 120, 120, 255)), (hollow, (0, 0, 0, 0))]))


notes()
folder()
zarn_logo()
slug_tile()
generic_file()
slider_art()
radio_buttons()
