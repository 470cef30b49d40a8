#!/usr/bin/env python3
"""Writes the program's icon, desktop/kivo.svg and desktop/kivo-SIZE.png,
from one description: an antenna mast sending on a map grid, in the
station's own EGA colours. Run it again after changing the shapes:

    tools/make_icon.py            (writes into desktop/)
"""
import math
import os
import struct
import sys
import zlib

BLUE, CYAN, WHITE, YELLOW, RED = "#0000AA", "#00AAAA", "#FFFFFF", "#FFFF55", "#FF5555"

# On a 64 x 64 canvas: (kind, colour, width, geometry)
SEGMENTS = [  # map grid, then the mast and its cross-bar
    (CYAN, 1.5, (6, 46, 58, 46)), (CYAN, 1.5, (6, 54, 58, 54)),
    (CYAN, 1.5, (14, 40, 14, 60)), (CYAN, 1.5, (50, 40, 50, 60)),
    (WHITE, 3.0, (32, 22, 22, 58)), (WHITE, 3.0, (32, 22, 42, 58)), (WHITE, 3.0, (25, 46, 39, 46)),
]
ARCS = [(YELLOW, 2.5, r, side) for r in (10, 17) for side in (-1, 1)]  # around the mast top
TOP = (32, 20)
ARC_HALF_ANGLE = 35  # degrees either side of the horizontal


def svg():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
           '  <rect x="2" y="2" width="60" height="60" rx="10" fill="%s"/>' % BLUE]
    for colour, w, (x1, y1, x2, y2) in SEGMENTS:
        out.append('  <line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
                   'stroke-linecap="round"/>' % (x1, y1, x2, y2, colour, w))
    a = math.radians(ARC_HALF_ANGLE)
    for colour, w, r, side in ARCS:
        x = TOP[0] + side * r * math.cos(a)
        y1, y2 = TOP[1] - r * math.sin(a), TOP[1] + r * math.sin(a)
        sweep = 1 if side > 0 else 0
        out.append('  <path d="M%.2f %.2f A%g %g 0 0 %d %.2f %.2f" fill="none" stroke="%s" '
                   'stroke-width="%g" stroke-linecap="round"/>' % (x, y1, r, r, sweep, x, y2, colour, w))
    out.append('  <circle cx="%g" cy="%g" r="4" fill="%s"/>' % (TOP[0], TOP[1], RED))
    out.append('</svg>')
    return "\n".join(out) + "\n"


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - x1 - t * dx, py - y1 - t * dy)


def colour_at(x, y):
    """The colour at a point of the 64 x 64 canvas, or None outside."""
    # rounded square 2..62 with corner radius 10
    cx, cy = min(max(x, 12), 52), min(max(y, 12), 52)
    if x < 2 or x > 62 or y < 2 or y > 62 or math.hypot(x - cx, y - cy) > 10:
        return None
    found = BLUE
    for colour, w, seg in SEGMENTS:
        if segment_distance(x, y, *seg) <= w / 2:
            found = colour
    for colour, w, r, side in ARCS:
        d = math.hypot(x - TOP[0], y - TOP[1])
        angle = math.degrees(math.atan2(y - TOP[1], side * (x - TOP[0])))
        if abs(d - r) <= w / 2 and abs(angle) <= ARC_HALF_ANGLE:
            found = colour
    if math.hypot(x - TOP[0], y - TOP[1]) <= 4:
        found = RED
    return found


def png(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 64 / size
                    y = (py + (sy + 0.5) / samples) * 64 / size
                    c = colour_at(x, y)
                    if c:
                        r, g, b = rgb(c)
                        acc[0] += r; acc[1] += g; acc[2] += b; acc[3] += 255
            n = samples * samples
            alpha = acc[3] // n
            if alpha:
                row += bytes([acc[0] * 255 // acc[3], acc[1] * 255 // acc[3], acc[2] * 255 // acc[3], alpha])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "desktop")
    with open(os.path.join(folder, "kivo.svg"), "w") as f:
        f.write(svg())
    for size in (48, 128):
        with open(os.path.join(folder, "kivo-%d.png" % size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
