#!/usr/bin/env python3
"""Looks at a screenshot of a terminal cell by cell, for the scripts that run zelvane in one.

The terminal's cell grid is given by its first cell's top left pixel and the cell size.

    shot_cells.py colours SHOT X Y W H RRGGBB...
        every colour shows somewhere in the area
    shot_cells.py same SHOT_A SHOT_B X Y W H
        the area is the same pixel for pixel in both
    shot_cells.py given-back SHOT LEFT TOP CELL_W CELL_H COLUMNS
        the screen after zelvane ended, the shell having moved to row 20 and written a line
        there: row 4, where zelvane left the cursor, shows nothing at all (no glyph of a
        control byte); row 20's text stands on the terminal's own background (the one row 4
        has), not on the program's black; the cursor shows on row 21
Exit status 0 when so, 1 with the reason when not, 2 on bad use.
"""

import sys
from collections import Counter

from PIL import Image


def rows_of(shot, left, top, cell_w, cell_h, row, columns):
    """The pixels of one row of cells (1-based), as a list of (r, g, b)."""
    y0 = top + (row - 1) * cell_h
    return [shot.getpixel((x, y)) for y in range(y0, y0 + cell_h)
            for x in range(left, left + columns * cell_w)]


def hex_colour(rgb):
    return "%02X%02X%02X" % rgb[:3]


def colours(args):
    shot = Image.open(args[0]).convert("RGB")
    x, y, w, h = map(int, args[1:5])
    found = {hex_colour(c) for _, c in shot.crop((x, y, x + w, y + h)).getcolors(1 << 24)}
    missing = [c for c in args[5:] if c.upper() not in found]
    if missing:
        return "no pixel of " + ", ".join("#" + c for c in missing) + " in the area"
    return None


def same(args):
    a = Image.open(args[0]).convert("RGB")
    b = Image.open(args[1]).convert("RGB")
    x, y, w, h = map(int, args[2:6])
    box = (x, y, x + w, y + h)
    pa, pb = a.crop(box).load(), b.crop(box).load()
    differ = [(i, j) for j in range(h) for i in range(w) if pa[i, j] != pb[i, j]]
    if differ:
        i, j = differ[0]
        return f"{len(differ)} pixels differ, the first at ({x + i}, {y + j})"
    return None


def given_back(args):
    shot = Image.open(args[0]).convert("RGB")
    left, top, cell_w, cell_h, columns = map(int, args[1:6])
    row4 = Counter(rows_of(shot, left, top, cell_w, cell_h, 4, columns))
    if len(row4) != 1:
        return f"something is drawn on row 4, where zelvane left the cursor ({len(row4)} colours)"
    background = next(iter(row4))
    if background == (0, 0, 0):
        return "the terminal's own background is black: the test cannot tell it from the program's"
    row20 = Counter(rows_of(shot, left, top, cell_w, cell_h, 20, columns))
    if row20.most_common(1)[0][0] != background:
        return f"the shell's line stands on #{hex_colour(row20.most_common(1)[0][0])}, not the " \
               f"terminal's #{hex_colour(background)}"
    if (0, 0, 0) in row20:
        return "the shell's line has the program's black in it: colours were not reset"
    if len(row20) < 2:
        return "the shell's line on row 20 is not on the screen"
    y21 = top + 20 * cell_h
    cursor = {shot.getpixel((x, y)) for y in range(y21, y21 + cell_h)
              for x in range(left, left + cell_w)}
    if cursor == {background}:
        return "no cursor shows on row 21"
    return None


def main():
    checks = {"colours": (colours, 6), "same": (same, 6), "given-back": (given_back, 6)}
    if len(sys.argv) < 2 or sys.argv[1] not in checks or len(sys.argv) - 2 < checks[sys.argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    reason = checks[sys.argv[1]][0](sys.argv[2:])
    if reason:
        print(reason)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
