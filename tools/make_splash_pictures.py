#!/usr/bin/env python3
"""Draws the loader's two splash pictures: forms/QNTImage.bmp, the maker's
picture (600 x 400, a 24-bit bitmap), and forms/ZLBImage.jpg, the second
brand's picture (800 x 700, a baseline JPEG written by the small encoder
below). Both are our own drawings: block letters, a chip and traces.

    tools/make_splash_pictures.py forms
"""
import math
import os
import struct
import sys

# Block letters, 5 x 7 cells each.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.pixels = [[colour] * w for _ in range(h)]

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.pixels[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = colour

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < self.w and 0 <= y < self.h:
                    self.pixels[y][x] = colour

    def text(self, x, y, words, cell, colour):
        for ch in words:
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(line):
                    if bit == "1":
                        self.fill(x + gx * cell, y + gy * cell, x + (gx + 1) * cell, y + (gy + 1) * cell, colour)
            x += 6 * cell

    def text_width(self, words, cell):
        return len(words) * 6 * cell - cell


def maker_picture():
    c = Canvas(600, 400, (12, 24, 56))
    for k in range(50):  # bands of 8 rows, lighter towards the middle
        shade = int(18 * (1 - abs(k - 25) / 25))
        c.fill(0, k * 8, 600, k * 8 + 8, (12 + shade, 24 + shade, 56 + 2 * shade))
    frame = (170, 180, 205)
    c.fill(0, 0, 600, 4, frame)
    c.fill(0, 396, 600, 400, frame)
    c.fill(0, 0, 4, 400, frame)
    c.fill(596, 0, 600, 400, frame)
    # A chip with its pins, and traces running from it.
    chip, pin, trace = (40, 44, 52), (200, 170, 90), (70, 150, 110)
    for k in range(6):
        y = 110 + k * 26
        c.fill(20, y + 4, 600, y + 8, trace)
        c.fill(60, y, 74, y + 12, pin)
        c.fill(186, y, 200, y + 12, pin)
    c.fill(74, 96, 186, 274, chip)
    c.fill(82, 104, 178, 266, (56, 60, 70))
    c.disc(96, 118, 6, (90, 95, 105))
    c.text(232, 124, "ROMCASTER", 6, (235, 235, 240))
    c.text(232, 200, "FIRMWARE LOADER", 3, (150, 200, 235))
    for k in range(12):
        c.disc(240 + k * 28, 260, 5, (0, 200, 90) if k % 3 else (230, 200, 40))
    return c


def second_picture():
    c = Canvas(800, 700, (0, 0, 0))
    for k in range(88):  # bands of 8 rows, one JPEG block high
        t = k / 87
        c.fill(0, k * 8, 800, k * 8 + 8, (int(10 + 30 * t), int(60 - 40 * t), int(70 - 30 * t)))
    gold, line = (236, 190, 60), (60, 170, 170)
    for k in range(9):
        y = 96 + k * 64
        c.fill(0, y, 800, y + 8, (20, 90, 95))
    for k in range(13):
        x = 16 + k * 64
        c.fill(x, 0, x + 8, 700, (20, 90, 95))
    word = "ZLB"
    cell = 32
    x0 = (800 - c.text_width(word, cell)) // 2
    c.fill(x0 - 32, 168, x0 + c.text_width(word, cell) + 32, 168 + 7 * cell + 64, (8, 24, 32))
    c.text(x0 + 6, 200 + 6, word, cell, (0, 0, 0))
    c.text(x0, 200, word, cell, gold)
    sub = "ROMCASTER"
    c.text((800 - c.text_width(sub, 8)) // 2, 520, sub, 8, (230, 240, 240))
    for k in range(16):
        c.disc(80 + k * 43, 620, 9, line if k % 4 else gold)
    return c


def write_bmp(canvas, path):
    row_bytes = (canvas.w * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(canvas.h - 1, -1, -1):  # bottom-up
        row = bytearray()
        for r, g, b in canvas.pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# ---- A baseline JPEG encoder: 4:4:4, the example tables of the standard ----

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
          21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
          61, 54, 47, 55, 62, 63]
LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
          51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
          120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99,
            99, 99, 99, 99, 99] + [99] * 32
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a"
    "434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9"
    "aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a35363738"
    "393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6"
    "a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def scaled(table, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in table]


def huffman_codes(spec):
    bits, values = spec
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)


COS = [[(math.sqrt(0.5) if u == 0 else 1.0) * math.cos((2 * x + 1) * u * math.pi / 16) / 2 for x in range(8)]
       for u in range(8)]


def dct(block):
    first = block[0]
    if all(v == first for v in block):  # a flat block has its DC alone
        return [8.0 * first] + [0.0] * 63
    rows = [[sum(COS[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    out = [0.0] * 64
    for v in range(8):
        cv = COS[v]
        for u in range(8):
            out[v * 8 + u] = sum(cv[y] * rows[y][u] for y in range(8))
    return out


def magnitude(value):
    size = abs(value).bit_length()
    return size, (value if value >= 0 else value + (1 << size) - 1)


def encode_block(writer, block, quant, dc_codes, ac_codes, previous_dc):
    coefficients = dct(block)
    zz = [int(round(coefficients[ZIGZAG[k]] / quant[ZIGZAG[k]])) for k in range(64)]
    size, bits = magnitude(zz[0] - previous_dc)
    writer.put(*dc_codes[size])
    if size:
        writer.put(bits, size)
    run = 0
    for k in range(1, 64):
        if zz[k] == 0:
            run += 1
            continue
        while run > 15:
            writer.put(*ac_codes[0xF0])
            run -= 16
        size, bits = magnitude(zz[k])
        writer.put(*ac_codes[(run << 4) | size])
        writer.put(bits, size)
        run = 0
    if run:
        writer.put(*ac_codes[0x00])
    return zz[0]


def write_jpeg(canvas, path, quality=88):
    w, h = canvas.w, canvas.h
    luma_q, chroma_q = scaled(LUMA_Q, quality), scaled(CHROMA_Q, quality)
    planes = [[[0] * w for _ in range(h)] for _ in range(3)]
    for y in range(h):
        for x, (r, g, b) in enumerate(canvas.pixels[y]):
            planes[0][y][x] = int(round(0.299 * r + 0.587 * g + 0.114 * b)) - 128
            planes[1][y][x] = int(round(-0.168736 * r - 0.331264 * g + 0.5 * b))
            planes[2][y][x] = int(round(0.5 * r - 0.418688 * g - 0.081312 * b))
    tables = [(luma_q, huffman_codes(DC_LUMA), huffman_codes(AC_LUMA))] + \
        [(chroma_q, huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))] * 2
    writer = BitWriter()
    previous = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for c in range(3):
                plane = planes[c]
                block = [plane[min(h - 1, by + j)][min(w - 1, bx + i)] for j in range(8) for i in range(8)]
                previous[c] = encode_block(writer, block, *tables[c], previous[c])
    writer.flush()

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    out = bytearray(b"\xFF\xD8")
    out += segment(0xE0, b"JFIF\0" + bytes((1, 1, 0, 0, 1, 0, 1, 0, 0)))
    out += segment(0xDB, bytes([0]) + bytes(luma_q[ZIGZAG[k]] for k in range(64)) +
                   bytes([1]) + bytes(chroma_q[ZIGZAG[k]] for k in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes((1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1)))
    dht = bytearray()
    for cls_id, (bits, values) in ((0x00, DC_LUMA), (0x10, AC_LUMA), (0x01, DC_CHROMA), (0x11, AC_CHROMA)):
        dht += bytes([cls_id]) + bytes(bits) + bytes(values)
    out += segment(0xC4, bytes(dht))
    out += segment(0xDA, bytes((3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0)))
    out += writer.out + b"\xFF\xD9"
    with open(path, "wb") as f:
        f.write(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "forms"
    write_bmp(maker_picture(), os.path.join(folder, "QNTImage.bmp"))
    write_jpeg(second_picture(), os.path.join(folder, "ZLBImage.jpg"))


if __name__ == "__main__":
    main()
