#!/usr/bin/env python3
"""Draws forms/AboutPicture.png, the picture on the console's About page:
a small crosspoint matrix (8 inputs across, 8 outputs down) with a few
routes lit.

    tools/make_about_picture.py forms/AboutPicture.png
"""
import struct
import sys
import zlib

W, H = 220, 150
BACK = (16, 32, 72)
FRAME = (180, 190, 210)
LINE = (90, 110, 150)
LIT = (0, 230, 0)
pixels = [[BACK] * W for _ in range(H)]


def fill(x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            pixels[y][x] = colour


def disc(cx, cy, r, colour):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < W and 0 <= y < H:
                pixels[y][x] = colour


fill(0, 0, W, 3, FRAME)
fill(0, H - 3, W, H, FRAME)
fill(0, 0, 3, H, FRAME)
fill(W - 3, 0, W, H, FRAME)
xs = [30 + 23 * k for k in range(8)]
ys = [20 + 16 * k for k in range(8)]
for x in xs:
    fill(x - 1, 12, x + 1, H - 12, LINE)
for y in ys:
    fill(14, y - 1, W - 14, y + 1, LINE)
for output, source in enumerate((2, 0, 5, 5, 7, 1, 3, 6)):
    disc(xs[source], ys[output], 4, LIT)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
if len(sys.argv) != 2:
    sys.exit("usage: make_about_picture.py OUTPUT.png")
with open(sys.argv[1], "wb") as f:
    f.write(png)
