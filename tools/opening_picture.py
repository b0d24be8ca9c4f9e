#!/usr/bin/env python3
"""Draws Dustmarrow's opening picture and writes data/OPEN1.ANS and data/OPEN1.ASC.

The picture is painted on a grid of cells, each with a code page 437 character, a foreground
and a background colour, and a plain character that stands for it in the monochrome version.
OPEN1.ANS sends the cells with ANSI colour sequences; OPEN1.ASC is the same picture in plain
7-bit text. Both are 79 columns wide (a character in the 80th column would make some terminals
wrap before the line end arrives) and 19 lines long, with CR LF line ends: with what the door sends
around the picture (the clear screen's line, for a plain-text caller a blank line before and after
it, and the Enter prompt) that is 23 rows, the sysop's print window, and fits every caller's
screen of 24 rows or more.

    python3 tools/opening_picture.py        (from the top of the repository)
"""

import os
import sys

WIDTH = 79
HEIGHT = 19
GROUND = 16  # the row of the street's edge

# Colours in ANSI order; 8 to 15 are the bright forms, which ANSI reaches with bold.
BLACK, RED, GREEN, BROWN, BLUE, MAGENTA, CYAN, GREY = range(8)
DARK_GREY, LIGHT_RED, LIGHT_GREEN, YELLOW, LIGHT_BLUE, PINK, LIGHT_CYAN, WHITE = range(8, 16)

FULL, LOWER, UPPER, LIGHT, MEDIUM, DARK, DOT = 219, 220, 223, 176, 177, 178, 250


class Canvas:
    def __init__(self):
        self.cells = [[[32, GREY, BLACK, " "] for _ in range(WIDTH)] for _ in range(HEIGHT)]

    def put(self, row, column, byte, fg=None, bg=None, plain=None):
        if not (0 <= row < HEIGHT and 0 <= column < WIDTH):
            return
        cell = self.cells[row][column]
        cell[0] = byte
        if fg is not None:
            cell[1] = fg
        if bg is not None:
            cell[2] = bg
        cell[3] = plain if plain is not None else (chr(byte) if 32 <= byte < 127 else " ")

    def fill(self, row, first, last, bg):
        for column in range(first, last + 1):
            self.put(row, column, 32, GREY, bg, " ")

    def text(self, row, column, words, fg, bg=None):
        for i, c in enumerate(words):
            cell_bg = bg if bg is not None else self.cells[row][column + i][2]
            self.put(row, column + i, ord(c), fg, cell_bg, c)

    def ansi(self):
        lines = []
        for row in self.cells:
            out = bytearray()
            state = None
            for byte, fg, bg, _ in row:
                # A blank shows only its background: keep the current colours when that matches.
                if byte == 32 and state is not None and state[1] == bg:
                    out.append(byte)
                    continue
                if state != (fg, bg):
                    bold = "1;" if fg >= 8 else ""
                    out += ("\x1b[0;%s%d;%dm" % (bold, 30 + fg % 8, 40 + bg)).encode("ascii")
                    state = (fg, bg)
                out.append(byte)
            out += b"\x1b[0m"
            lines.append(bytes(out))
        return b"\r\n".join(lines) + b"\r\n"

    def plain(self):
        lines = ["".join(cell[3] for cell in row).rstrip() for row in self.cells]
        return ("\r\n".join(lines) + "\r\n").encode("ascii")


# The title's letters, seven pixels high; two pixel rows make one row of half blocks.
LETTERS = {
    "D": ["#####.", "##..##", "##..##", "##..##", "##..##", "##..##", "#####."],
    "U": ["##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."],
    "S": [".#####", "##....", "##....", ".####.", "....##", "....##", "#####."],
    "T": ["######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##.."],
    "M": ["##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"],
    "A": [".####.", "##..##", "##..##", "######", "##..##", "##..##", "##..##"],
    "R": ["#####.", "##..##", "##..##", "#####.", "##.##.", "##..##", "##..##"],
    "O": [".####.", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."],
    "W": ["##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"],
}


def draw_title(canvas, top, word, colours):
    pixels = ["" for _ in range(8)]
    for i, letter in enumerate(word):
        for r in range(7):
            pixels[r] += ("." if i else "") + LETTERS[letter][r]
    pixels[7] = "." * len(pixels[0])
    left = (WIDTH - len(pixels[0])) // 2
    for pair in range(4):
        upper, lower = pixels[2 * pair], pixels[2 * pair + 1]
        for x in range(len(upper)):
            above, below = upper[x] == "#", lower[x] == "#"
            if not (above or below):
                continue
            byte, plain = (FULL, "#") if above and below else (UPPER, '"') if above else (LOWER, "_")
            canvas.put(top + pair, left + x, byte, colours[pair], None, plain)


def draw_sky(canvas):
    bands = [BLUE] * 6 + [MAGENTA] + [RED] * 3
    for row, bg in enumerate(bands):
        canvas.fill(row, 0, WIDTH - 1, bg)
    # Soften the edge between two bands with a row of half blocks of the lower colour.
    for row in (5, 6):
        for column in range(WIDTH):
            canvas.put(row, column, LOWER, bands[row + 1], bands[row], " ")
    stars = [(0, 3), (0, 17), (0, 31), (0, 44), (0, 58), (0, 70), (0, 76)]
    for row, column in stars:
        bright = (row + column) % 3 == 0
        canvas.put(row, column, ord("*") if bright else DOT, WHITE if bright else GREY, None,
                   "*" if bright else ".")


def draw_sun_and_mesas(canvas):
    # The sun sinking behind the hills: a half disc on the horizon row and the two rows above.
    centre = 58
    for row, half_width, byte in ((7, 3, LOWER), (8, 5, FULL), (9, 6, FULL)):
        for column in range(centre - half_width, centre + half_width + 1):
            canvas.put(row, column, byte, YELLOW, None, "o" if byte == FULL else "_")
    # Flat-topped mesas, dark against the evening: (row of the top, first column, last column).
    mesas = [(7, 4, 17), (8, 2, 24), (8, 30, 41), (7, 32, 39), (8, 64, 77), (7, 67, 74),
             (9, 0, WIDTH - 1)]
    for top, first, last in mesas:
        for row in range(top, 10):
            for column in range(first, last + 1):
                canvas.put(row, column, FULL, BLACK, None, ":")
        canvas.put(top, first, LOWER, BLACK, None, "/")
        canvas.put(top, last, LOWER, BLACK, None, "\\")


def draw_building(canvas, left, width, sign, roof_row, wall, trim):
    ground = GROUND
    # The false front: a tall board with the sign on it, rising above the roof.
    for row in range(roof_row, ground):
        for column in range(left, left + width):
            canvas.put(row, column, 32, GREY, wall, " ")
    for column in range(left, left + width):
        canvas.put(roof_row, column, UPPER, trim, wall, "=")
    sign_column = left + (width - len(sign)) // 2
    canvas.text(roof_row + 1, sign_column, sign, WHITE, wall)
    # Two windows and a door between them.
    door = left + width // 2 - 1
    for row in range(roof_row + 3, ground):
        canvas.put(row, door, FULL, BLACK, wall, "|")
        canvas.put(row, door + 1, FULL, BLACK, wall, "|")
    for window in (left + 2, left + width - 4):
        for column in (window, window + 1):
            canvas.put(roof_row + 3, column, FULL, YELLOW, wall, "#")
    # The porch roof along the front.
    for column in range(left - 1, left + width + 1):
        canvas.put(roof_row + 2, column, LOWER, BROWN, wall if left <= column < left + width else BLACK, "-")


def draw_cactus(canvas, column, top):
    ground = GROUND
    for row in range(top, ground):
        canvas.put(row, column, FULL, GREEN, BLACK, "|")
    canvas.put(top, column, LOWER, GREEN, BLACK, "|")
    canvas.put(top + 2, column - 2, LOWER, GREEN, BLACK, "\\")
    canvas.put(top + 3, column - 2, FULL, GREEN, BLACK, "\\")
    canvas.put(top + 3, column - 1, LOWER, GREEN, BLACK, "_")
    canvas.put(top + 1, column + 2, LOWER, GREEN, BLACK, "/")
    canvas.put(top + 2, column + 2, FULL, GREEN, BLACK, "/")
    canvas.put(top + 2, column + 1, LOWER, GREEN, BLACK, "_")


def draw_street(canvas):
    for row in range(GROUND, GROUND + 2):
        for column in range(WIDTH):
            shade = MEDIUM if (row + column) % 7 else LIGHT
            canvas.put(row, column, shade, BROWN, BLACK, "." if shade == LIGHT else " ")
    for column in range(WIDTH):
        canvas.put(GROUND, column, UPPER, BROWN, BLACK, "_")
    canvas.text(GROUND + 1, 52, "~", YELLOW, BLACK)
    canvas.text(GROUND + 1, 9, "~", YELLOW, BLACK)


def main():
    canvas = Canvas()
    draw_sky(canvas)
    draw_title(canvas, 1, "DUSTMARROW", [YELLOW, YELLOW, BROWN, BROWN])
    draw_sun_and_mesas(canvas)
    for row in range(10, GROUND):
        canvas.fill(row, 0, WIDTH - 1, BLACK)
    draw_cactus(canvas, 3, 11)
    draw_building(canvas, 9, 14, "SALOON", 10, RED, LIGHT_RED)
    draw_building(canvas, 25, 10, "BANK", 11, BLUE, LIGHT_BLUE)
    draw_building(canvas, 37, 12, "GUNS", 10, BROWN, YELLOW)
    draw_building(canvas, 51, 10, "JAIL", 12, GREY, WHITE)
    draw_building(canvas, 63, 11, "DOCTOR", 11, CYAN, LIGHT_CYAN)
    draw_cactus(canvas, 76, 12)
    draw_street(canvas)
    canvas.fill(HEIGHT - 1, 0, WIDTH - 1, BLACK)
    tagline = "Gold, guns and grudges: fifteen cowboys, one dusty town."
    credit = "Ride in, partner."
    left = (WIDTH - len(tagline) - 2 - len(credit)) // 2
    canvas.text(HEIGHT - 1, left, tagline, YELLOW, BLACK)
    canvas.text(HEIGHT - 1, left + len(tagline) + 2, credit, LIGHT_RED, BLACK)

    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    with open(os.path.join(root, "OPEN1.ANS"), "wb") as out:
        out.write(canvas.ansi())
    with open(os.path.join(root, "OPEN1.ASC"), "wb") as out:
        out.write(canvas.plain())
    return 0


if __name__ == "__main__":
    sys.exit(main())
