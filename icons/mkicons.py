#!/usr/bin/env python3
"""Draw the tool-bar icons of bvicon and the eyes icon of bvhelp.

Every picture is 32 x 32 pixels in the 16 standard colours, drawn here from a
few primitives (pages, arrows, letters of a 5 x 7 font) and written as a
one-image .ico file.  The .ico files are committed beside this script, so the
build needs no Python; run it again after changing a picture:

    python3 icons/mkicons.py
"""
import math
import os
import struct

# The 16 standard colours, index: (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)
CLEAR = -1

FONT = {  # 5 x 7 letters, '#' set
    'A': ".###.#...##...#######...##...##...#",
    'a': "...........###.....#.#####...#.####",
    'B': "####.#...#####.#...##...##...#####.",
    'C': ".###.#...##....#....#....#...#.###.",
    'D': "####.#...##...##...##...##...#####.",
    'F': "######....####.#....#....#....#....",
    'H': "#...##...#######...##...##...##...#",
    'M': "#...###.###.#.##...##...##...##...#",
    'N': "#...###..##.#.##..###...##...##...#",
    'R': "####.#...#####.#.#..#..#.#...##...#",
    'T': "#####..#....#....#....#....#....#..",
    'W': "#...##...##...##.#.##.#.###.###...#",
    '$': "..#...####.#....###....#.####...#..",
    '?': ".###.#...#....#...#...#.........#..",
    '=': "..........#####.....#####..........",
    '!': "..#....#....#....#....#.........#..",
    '*': "......#.#..###.#####.###..#.#......",
}


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * 32 for _ in range(32)]

    def set(self, x, y, c):
        if 0 <= x < 32 and 0 <= y < 32:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def box(self, x0, y0, x1, y1, inside, edge=BLACK):
        self.fill(x0, y0, x1, y1, inside)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            bits = FONT[ch]
            for i, b in enumerate(bits):
                if b == '#':
                    self.fill(x + (i % 5) * scale, y + (i // 5) * scale,
                              x + (i % 5) * scale + scale - 1,
                              y + (i // 5) * scale + scale - 1, c)
            x += 6 * scale

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)


# Building blocks -----------------------------------------------------------

def page(cv, x0=6, y0=2, x1=25, y1=29, lines=True):
    cv.box(x0, y0, x1, y1, WHITE)
    if lines:
        for y in range(y0 + 4, y1 - 2, 3):
            cv.line(x0 + 3, y, x1 - 3, y, GREY)


def block_page(cv):
    page(cv)
    cv.fill(9, 12, 22, 17, CYAN)


def arrow(cv, x, y, direction, c, size=5):
    """A filled arrow head pointing 'up', 'down', 'left' or 'right' at (x, y)."""
    for i in range(size):
        if direction == 'down':
            cv.line(x - i, y - i, x + i, y - i, c)
        elif direction == 'up':
            cv.line(x - i, y + i, x + i, y + i, c)
        elif direction == 'left':
            cv.line(x + i, y - i, x + i, y + i, c)
        else:
            cv.line(x - i, y - i, x - i, y + i, c)


def shaft(cv, x0, y0, x1, y1, c):
    cv.fill(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1), c)


def clipboard(cv, x0, y0):
    cv.box(x0, y0 + 2, x0 + 11, y0 + 15, OLIVE)
    cv.box(x0 + 3, y0, x0 + 8, y0 + 3, SILVER)


def scissors(cv, x, y):
    cv.line(x, y, x + 10, y + 10, BLACK)
    cv.line(x + 10, y, x, y + 10, BLACK)
    cv.disc(x, y + 11, 2, RED)
    cv.disc(x + 10, y + 11, 2, RED)


def cross(cv, x, y, n, c):
    for d in range(2):
        cv.line(x + d, y, x + n + d, y + n, c)
        cv.line(x + n + d, y, x + d, y + n, c)


def disk(cv, x0, y0, c=NAVY):
    cv.box(x0, y0, x0 + 13, y0 + 13, c)
    cv.fill(x0 + 3, y0 + 1, x0 + 10, y0 + 5, WHITE)
    cv.fill(x0 + 3, y0 + 8, x0 + 10, y0 + 12, SILVER)


def folder(cv):
    cv.box(2, 9, 26, 27, YELLOW)
    cv.box(2, 6, 11, 9, YELLOW)
    cv.line(6, 14, 30, 14, BLACK)
    cv.line(30, 14, 26, 27, BLACK)


def keycap(cv, letter):
    cv.box(2, 2, 21, 21, SILVER)
    cv.frame(4, 4, 19, 19, GREY)
    cv.text(7, 8, letter, NAVY)


def listing(cv, letter, c=NAVY):
    page(cv, 2, 2, 21, 29, lines=False)
    for y in range(6, 27, 4):
        cv.fill(5, y, 7, y + 1, c)
        cv.line(9, y, 18, y, BLACK)
    cv.box(17, 16, 30, 30, YELLOW)
    cv.text(21, 20, letter, c)


def magnifier(cv, x=11, y=11):
    cv.disc(x, y, 8, BLACK)
    cv.disc(x, y, 6, CYAN)
    for d in range(3):
        cv.line(x + 5 + d, y + 6, x + 12 + d, y + 13, MAROON)


def flag(cv, x=4, y=3):
    cv.fill(x, y, x + 1, y + 24, BLACK)
    cv.fill(x + 2, y, x + 13, y + 8, RED)


def up_down(cv, direction, c=BLUE):
    if direction == 'down':
        shaft(cv, 24, 14, 26, 23, c)
        arrow(cv, 25, 29, 'down', c, 6)
    else:
        shaft(cv, 24, 17, 26, 26, c)
        arrow(cv, 25, 12, 'up', c, 6)


def change_bar(cv, colour):
    page(cv, 2, 2, 19, 29)
    cv.fill(2, 13, 19, 17, colour)


def windows(cv, rects):
    for (x0, y0, x1, y1) in rects:
        cv.box(x0, y0, x1, y1, WHITE)
        cv.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 3, NAVY)


def curved(cv, left):
    """Half a ring with an arrow head: left for undo, right for redo."""
    for r in (8, 9, 10):
        for t in range(0, 181, 3):
            a = math.radians(t)
            cv.set(round(16 + r * math.cos(a)), round(18 - r * math.sin(a)), NAVY)
    if left:
        arrow(cv, 7, 26, 'down', NAVY, 5)
    else:
        arrow(cv, 25, 26, 'down', NAVY, 5)


# The pictures --------------------------------------------------------------

def draw(name):
    cv = Canvas()
    if name == 'BLOCKCLIPBOARDCOPY':
        block_page(cv); clipboard(cv, 18, 14); arrow(cv, 24, 26, 'down', RED, 3)
    elif name == 'BLOCKCLIPBOARDCUT':
        block_page(cv); clipboard(cv, 18, 14); cross(cv, 20, 19, 6, RED)
    elif name == 'BLOCKCLIPBOARDPASTE':
        clipboard(cv, 2, 2); page(cv, 12, 12, 29, 30); cv.fill(15, 19, 26, 23, CYAN)
    elif name == 'BLOCKCOPY':
        page(cv, 2, 2, 19, 23); page(cv, 12, 8, 29, 29); cv.fill(15, 15, 26, 19, CYAN)
    elif name == 'BLOCKCUT':
        block_page(cv); scissors(cv, 10, 10)
    elif name == 'BLOCKDELETE':
        block_page(cv); cross(cv, 10, 9, 11, RED)
    elif name == 'BLOCKPASTE':
        page(cv, 8, 10, 27, 30); cv.fill(11, 18, 24, 22, CYAN)
        shaft(cv, 16, 0, 18, 6, RED); arrow(cv, 17, 13, 'down', RED, 6)
    elif name == 'BLOCKTOCAPITAL':
        block_page(cv); cv.text(9, 11, 'a', BLACK); arrow(cv, 19, 14, 'right', RED, 3); cv.text(20, 11, 'A', NAVY)
    elif name == 'BLOCKTOSMALL':
        block_page(cv); cv.text(9, 11, 'A', BLACK); arrow(cv, 19, 14, 'right', RED, 3); cv.text(20, 11, 'a', NAVY)
    elif name == 'FILEALLSAVE':
        disk(cv, 2, 2); disk(cv, 10, 10); disk(cv, 17, 17, TEAL)
    elif name == 'FILECLOSE':
        page(cv); cross(cv, 10, 10, 11, RED)
    elif name == 'FILELASTLIST':
        listing(cv, 'R', MAROON)
    elif name == 'FILELIST':
        listing(cv, 'W', NAVY)
    elif name == 'FILENEW':
        page(cv); cv.disc(23, 7, 5, YELLOW); cv.text(21, 4, '*', RED)
    elif name == 'FILEOPEN':
        folder(cv)
    elif name == 'FILEPRINT':
        page(cv, 8, 2, 23, 14, lines=False); cv.box(2, 13, 29, 25, SILVER); cv.fill(6, 25, 25, 29, WHITE)
        cv.frame(6, 25, 25, 29, BLACK); cv.fill(24, 16, 26, 17, LIME)
    elif name == 'FILESAVE':
        disk(cv, 5, 5); cv.box(5, 5, 27, 27, NAVY); cv.fill(9, 6, 23, 14, WHITE); cv.fill(10, 18, 22, 26, SILVER)
    elif name == 'HELPINDEX':
        cv.disc(16, 16, 14, NAVY); cv.disc(16, 16, 12, YELLOW); cv.text(11, 9, '?', NAVY, 2)
    elif name == 'KEYMACROEXEC':
        keycap(cv, 'M'); arrow(cv, 29, 24, 'right', GREEN, 7)
    elif name == 'KEYMACROEXECN':
        keycap(cv, 'M'); cv.box(18, 18, 30, 30, YELLOW); cv.text(22, 21, 'N', RED)
    elif name == 'KEYMACROLOAD':
        keycap(cv, 'M'); folder_small(cv)
    elif name == 'KEYMACROSAVE':
        keycap(cv, 'M'); disk(cv, 17, 17)
    elif name == 'KEYMACROSTART':
        keycap(cv, 'M'); cv.disc(24, 24, 6, BLACK); cv.disc(24, 24, 5, RED)
    elif name == 'LISTCAPTION':
        listing(cv, 'H', NAVY)
    elif name == 'LISTFUNCTION':
        listing(cv, 'F', GREEN)
    elif name == 'LISTMARK':
        listing(cv, 'M', RED)
    elif name == 'MACROLIST':
        listing(cv, '$', PURPLE)
    elif name == 'MARKSEARCHDOWN':
        flag(cv); up_down(cv, 'down')
    elif name == 'MARKSEARCHUP':
        flag(cv); up_down(cv, 'up')
    elif name == 'MARKTOGGLE':
        page(cv, 12, 2, 29, 29); flag(cv, 3, 3)
    elif name == 'MODIFY2SEARCHDOWN':
        change_bar(cv, LIME); up_down(cv, 'down', GREEN)
    elif name == 'MODIFY2SEARCHUP':
        change_bar(cv, LIME); up_down(cv, 'up', GREEN)
    elif name == 'MODIFYSEARCHDOWN':
        change_bar(cv, MAGENTA); up_down(cv, 'down', PURPLE)
    elif name == 'MODIFYSEARCHUP':
        change_bar(cv, MAGENTA); up_down(cv, 'up', PURPLE)
    elif name == 'REPLACESTRING':
        magnifier(cv); cv.box(17, 19, 30, 30, WHITE); cv.text(19, 21, 'B', RED)
        cv.text(8, 8, 'A', NAVY)
    elif name == 'SEARCHREPEATDOWN':
        magnifier(cv, 10, 10); up_down(cv, 'down')
    elif name == 'SEARCHREPEATUP':
        magnifier(cv, 10, 19); up_down(cv, 'up')
    elif name == 'SEARCHSTRING':
        magnifier(cv)
    elif name == 'TAGJUMP':
        page(cv, 2, 2, 15, 29); page(cv, 18, 2, 30, 29)
        cv.line(8, 15, 24, 15, RED); cv.line(8, 16, 24, 16, RED); arrow(cv, 26, 15, 'right', RED, 4)
    elif name == 'TAGJUMPDIRECT':
        page(cv, 2, 2, 15, 29); page(cv, 18, 2, 30, 29); cv.text(5, 4, 'D', NAVY)
        cv.line(8, 15, 24, 15, RED); cv.line(8, 16, 24, 16, RED); arrow(cv, 26, 15, 'right', RED, 4)
    elif name == 'TEXTCOMPARE':
        page(cv, 1, 2, 13, 29); page(cv, 18, 2, 30, 29); cv.text(13, 12, '=', RED)
    elif name == 'UNDO':
        curved(cv, True)
    elif name == 'UNDOUNDO':
        curved(cv, False)
    elif name == 'WINDOWCASCADE':
        windows(cv, [(1, 1, 19, 17), (6, 7, 24, 23), (12, 13, 30, 29)])
    elif name == 'WINDOWCHANGE':
        windows(cv, [(1, 1, 19, 17), (12, 13, 30, 29)])
        arrow(cv, 26, 5, 'right', RED, 4); arrow(cv, 5, 26, 'left', RED, 4)
    elif name == 'WINDOWNEW':
        windows(cv, [(1, 5, 25, 29)]); cv.disc(25, 6, 5, YELLOW); cv.text(23, 3, '*', RED)
    elif name == 'WINDOWNEXT':
        windows(cv, [(1, 1, 19, 17), (12, 13, 30, 29)]); arrow(cv, 10, 27, 'right', RED, 5); shaft(cv, 1, 26, 6, 28, RED)
    elif name == 'WINDOWTILETATE':
        windows(cv, [(1, 2, 10, 29), (11, 2, 20, 29), (21, 2, 30, 29)])
    elif name == 'WINDOWTILETATE2':
        windows(cv, [(1, 2, 15, 29), (16, 2, 30, 29)])
    elif name == 'WINDOWTILEYOKO':
        windows(cv, [(1, 1, 30, 10), (1, 11, 30, 20), (1, 21, 30, 30)])
    elif name == 'WINDOWTILEYOKO2':
        windows(cv, [(1, 1, 30, 15), (1, 16, 30, 30)])
    elif name == 'EYES':
        for x0 in (0, 16):
            cv.disc(x0 + 8, 16, 7, BLACK); cv.disc(x0 + 8, 16, 6, WHITE); cv.disc(x0 + 10, 16, 3, BLACK)
    else:
        raise SystemExit('no picture for ' + name)
    return cv


def folder_small(cv):
    cv.box(16, 20, 30, 30, YELLOW)
    cv.box(16, 18, 21, 20, YELLOW)


def ico_bytes(cv):
    """One 32 x 32 16-colour image in an icon file: header, entry, DIB, mask."""
    xor = bytearray()
    mask = bytearray()
    for y in range(31, -1, -1):  # bottom-up rows
        row = cv.px[y]
        for x in range(0, 32, 2):
            a, b = (max(row[x], 0), max(row[x + 1], 0))
            xor.append(a << 4 | b)
        bits = 0
        for x in range(32):
            bits = bits << 1 | (1 if row[x] == CLEAR else 0)
        mask += struct.pack('>I', bits)
    pal = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    dib = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = dib + pal + bytes(xor) + bytes(mask)
    head = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return head + entry + image


NAMES = """BLOCKCLIPBOARDCOPY BLOCKCLIPBOARDCUT BLOCKCLIPBOARDPASTE BLOCKCOPY BLOCKCUT
BLOCKDELETE BLOCKPASTE BLOCKTOCAPITAL BLOCKTOSMALL FILEALLSAVE FILECLOSE
FILELASTLIST FILELIST FILENEW FILEOPEN FILEPRINT FILESAVE HELPINDEX
KEYMACROEXEC KEYMACROEXECN KEYMACROLOAD KEYMACROSAVE KEYMACROSTART
LISTCAPTION LISTFUNCTION LISTMARK MACROLIST MARKSEARCHDOWN MARKSEARCHUP
MARKTOGGLE MODIFY2SEARCHDOWN MODIFY2SEARCHUP MODIFYSEARCHDOWN MODIFYSEARCHUP
REPLACESTRING SEARCHREPEATDOWN SEARCHREPEATUP SEARCHSTRING TAGJUMP
TAGJUMPDIRECT TEXTCOMPARE UNDO UNDOUNDO WINDOWCASCADE WINDOWCHANGE WINDOWNEW
WINDOWNEXT WINDOWTILETATE WINDOWTILETATE2 WINDOWTILEYOKO WINDOWTILEYOKO2""".split()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name in NAMES:
        with open(os.path.join(here, 'ico', name.lower() + '.ico'), 'wb') as f:
            f.write(ico_bytes(draw(name)))
    with open(os.path.join(here, '..', 'helplib', 'eyes.ico'), 'wb') as f:
        f.write(ico_bytes(draw('EYES')))


if __name__ == '__main__':
    main()
