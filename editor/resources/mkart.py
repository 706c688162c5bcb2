#!/usr/bin/env python3
"""Draw the editor's own icons (5-8), mouse pointers (55-58) and shading
patterns (21-25).

The pictures use the drawing primitives of icons/mkicons.py and are written
as one-image .ico and .cur files into art/ beside this script.  The files are
committed, so the build needs no Python; run it again after changing a
picture:

    python3 editor/resources/mkart.py
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'icons'))
import mkicons  # noqa: E402
from mkicons import (BLACK, BLUE, CLEAR, GREY, NAVY, RED, SILVER, TEAL,  # noqa: E402
                     WHITE, YELLOW, Canvas)

# ---- icons ----------------------------------------------------------------------

mkicons.FONT.setdefault('V', "#...##...##...##...##...#.#.#...#..")


def lettered_page(cv, text, colour):
    mkicons.page(cv, 4, 2, 27, 29, lines=False)
    for y in (20, 23, 26):
        cv.line(8, y, 23, y, GREY)
    cv.text(7, 6, text, colour, 1)


def icon_frame():  # 5: the editor
    cv = Canvas()
    cv.box(1, 3, 30, 28, SILVER)
    cv.fill(2, 4, 29, 7, NAVY)
    cv.box(4, 10, 27, 26, WHITE)
    cv.text(6, 12, 'BV', RED, 1)
    cv.text(18, 12, 'a', NAVY, 1)
    for y in (21, 24):
        cv.line(6, y, 25, y, GREY)
    return cv


def icon_about():  # 6: the about box
    cv = icon_frame()
    cv.disc(25, 25, 5, YELLOW)
    cv.text(23, 22, '!', BLACK, 1)
    return cv


def icon_file():  # 7: a document in the shell
    cv = Canvas()
    lettered_page(cv, 'BV', TEAL)
    return cv


def icon_document():  # 8: a document window
    cv = Canvas()
    lettered_page(cv, 'a', BLUE)
    cv.text(14, 6, 'A', NAVY, 1)
    return cv


ICONS = {5: icon_frame, 6: icon_about, 7: icon_file, 8: icon_document}

# ---- pointers ---------------------------------------------------------------------


def outlined(cv, points):
    """Fill the pixels in black with a white rim around them."""
    for (x, y) in points:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if cv.px[y + dy][x + dx] == CLEAR:
                    cv.set(x + dx, y + dy, WHITE)
    for (x, y) in points:
        cv.set(x, y, BLACK)


def arrow_points(x, y, dx, dy, length, head):
    """A shaft from (x, y) along (dx, dy) with an arrow head at its far end."""
    pts = [(x + dx * i, y + dy * i) for i in range(length)]
    ex, ey = x + dx * (length - 1), y + dy * (length - 1)
    for i in range(1, head + 1):
        for j in range(-i, i + 1):
            if dx:
                pts.append((ex - dx * i, ey + j))
            else:
                pts.append((ex + j, ey - dy * i))
    return pts


def cursor_margin():  # 55: pointing up and to the right, over the line numbers
    cv = Canvas()
    pts = []
    for i in range(14):
        pts.append((6 + i, 20 - i))
        pts.append((7 + i, 20 - i))
    for i in range(7):
        pts += [(13 + k, 6) for k in range(8)]
        pts += [(20, 6 + k) for k in range(8)]
    outlined(cv, pts)
    return cv, (20, 6)


def cursor_vertical_text():  # 56: an I-beam lying down, for vertical writing
    cv = Canvas()
    pts = [(8 + i, 15) for i in range(17)]
    pts += [(7, 12 + k) for k in range(7) if k != 3] + [(25, 12 + k) for k in range(7) if k != 3]
    outlined(cv, pts)
    return cv, (16, 15)


def cursor_size_ns():  # 57: sizing up and down
    cv = Canvas()
    pts = arrow_points(15, 15, 0, -1, 12, 4) + arrow_points(15, 15, 0, 1, 12, 4)
    pts += [(x, y) for x in range(7, 24) for y in (15,)]
    outlined(cv, pts)
    return cv, (15, 15)


def cursor_size_we():  # 58: sizing left and right
    cv = Canvas()
    pts = arrow_points(15, 15, -1, 0, 12, 4) + arrow_points(15, 15, 1, 0, 12, 4)
    pts += [(x, y) for y in range(7, 24) for x in (15,)]
    outlined(cv, pts)
    return cv, (15, 15)


CURSORS = {55: cursor_margin, 56: cursor_vertical_text, 57: cursor_size_ns,
           58: cursor_size_we}


def cur_bytes(cv, hotspot):
    """One 32 x 32 monochrome pointer: black, white or clear pixels."""
    xor = bytearray()
    mask = bytearray()
    for y in range(31, -1, -1):
        row = cv.px[y]
        xbits = mbits = 0
        for x in range(32):
            xbits = xbits << 1 | (1 if row[x] == WHITE else 0)
            mbits = mbits << 1 | (1 if row[x] == CLEAR else 0)
        xor += struct.pack('>I', xbits)
        mask += struct.pack('>I', mbits)
    pal = struct.pack('BBBB', 0, 0, 0, 0) + struct.pack('BBBB', 255, 255, 255, 0)
    dib = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = dib + pal + bytes(xor) + bytes(mask)
    head = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return head + entry + image


# ---- shading patterns ------------------------------------------------------------

# The print shading patterns 1-5 (bitmaps 21-25): 8 x 8 monochrome, rows top
# to bottom, the most significant bit leftmost; a 0 bit is a dot.
SHADES = {
    21: (0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD),
    22: (0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F),
    23: (0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF),
    24: (0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF),
    25: (0xFF, 0xBF, 0xFF, 0xEF, 0xFF, 0xFB, 0xFF, 0xFE),
}


def bmp_mono(rows):
    """A bottom-up 1-bit BMP: colour 0 black, 1 white; rows padded to 4 bytes."""
    bits = b''.join(struct.pack('<B3x', r) for r in reversed(rows))
    palette = struct.pack('<4B4B', 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack('<IiiHHIIiiII', 40, 8, 8, 1, 1, 0, len(bits), 2835, 2835, 2, 2)
    offset = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    return head + info + palette + bits


def main():
    out = os.path.join(HERE, 'art')
    os.makedirs(out, exist_ok=True)
    for n, draw in ICONS.items():
        with open(os.path.join(out, 'icon%d.ico' % n), 'wb') as f:
            f.write(mkicons.ico_bytes(draw()))
    for n, draw in CURSORS.items():
        cv, hot = draw()
        with open(os.path.join(out, 'cursor%d.cur' % n), 'wb') as f:
            f.write(cur_bytes(cv, hot))
    for n, rows in SHADES.items():
        with open(os.path.join(out, 'shade%d.bmp' % n), 'wb') as f:
            f.write(bmp_mono(rows))


if __name__ == '__main__':
    main()
