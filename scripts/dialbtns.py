#!/usr/bin/env python3
# Draws the dial's bitmap: 11 x 3 cells of 16 x 22 pixels (columns: the buttons left to right;
# rows: normal, pressed, range mode), written as a 24-bit BMP.
import struct, sys

W, H, CW, CH = 176, 66, 16, 22
FONT = {'0': ["111", "101", "101", "101", "111"], '1': ["010", "110", "010", "010", "111"],
        '2': ["111", "001", "111", "100", "111"], '3': ["111", "001", "111", "001", "111"],
        '4': ["101", "101", "111", "001", "001"], '-': ["000", "000", "111", "000", "000"],
        '+': ["000", "010", "111", "010", "000"]}
FACE, LIGHT, DARK, BLACK, GREY = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0), (150, 150, 150)
px = [[FACE] * W for _ in range(H)]

def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c

def glyph(ch, x, y, c, scale=2):
    for r, row in enumerate(FONT[ch]):
        for k, bit in enumerate(row):
            if bit == '1':
                for dy in range(scale):
                    for dx in range(scale):
                        put(x + k * scale + dx, y + r * scale + dy, c)

for row in range(3):
    for col in range(11):
        x0, y0 = col * CW, row * CH
        pressed = row == 1
        top, bottom = (DARK, LIGHT) if pressed else (LIGHT, DARK)
        for i in range(CW):
            put(x0 + i, y0, top)
            put(x0 + i, y0 + CH - 1, BLACK if not pressed else LIGHT)
            put(x0 + i, y0 + CH - 2, bottom)
        for j in range(CH):
            put(x0, y0 + j, top)
            put(x0 + CW - 1, y0 + j, BLACK if not pressed else LIGHT)
            put(x0 + CW - 2, y0 + j, bottom)
        ink = GREY if row == 2 else BLACK
        off = 1 if pressed else 0
        if col == 5:  # the range toggle: a small ruler
            ink = (0, 0, 160) if row != 0 else BLACK
            for i in range(3, 13):
                put(x0 + i + off, y0 + 14 + off, ink)
            for i in range(3, 13, 3):
                for j in range(1, 4 if i % 6 == 3 else 3):
                    put(x0 + i + off, y0 + 14 - j + off, ink)
            continue
        sign = '-' if col < 5 else '+'
        digit = str(4 - col if col < 5 else col - 6)
        glyph(sign, x0 + 5 + off, y0 + 1 + off, ink)
        glyph(digit, x0 + 5 + off, y0 + 10 + off, ink)

rowbytes = (W * 3 + 3) & ~3
data = bytearray()
for y in range(H - 1, -1, -1):
    line = bytearray()
    for (r, g, b) in px[y]:
        line += bytes((b, g, r))
    line += b'\0' * (rowbytes - len(line))
    data += line
header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(header + info + data)
