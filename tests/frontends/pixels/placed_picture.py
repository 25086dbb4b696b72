#!/usr/bin/env python3
"""Finds a picture on a screenshot as a person would see it, and says how it was placed.

A stereogram survives only where every picture pixel covers the same whole number of screen
columns, so the picture is looked for as exactly that: each of its rows repeated column by
column a whole number of times, the rows in order, each shown on one or more screen rows.
Nothing is taken from the program that placed it: the screenshot and the picture alone.

    placed_picture.py SHOT.png PICTURE.png X Y WIDTH HEIGHT [--whole] [--cut OUT.png]

X, Y, WIDTH and HEIGHT are the part of the screenshot to search (a window's inside, the page's
stage). --whole asks for the whole picture, on black, where it fits; without it a part seen
through a smaller area (a page that scrolls) is enough. --cut writes the part of the screen
the picture covers, for zelvane-reveal. Exit status 0 when found, 1 with the reason when not,
2 on bad use.
"""

import argparse
import sys
from dataclasses import dataclass

from PIL import Image


class NotPlaced(AssertionError):
    """The screenshot does not show the picture with whole columns; the reason says where."""


@dataclass
class Placement:
    scale: int  # screen columns each picture column covers
    x: int  # first screen column of the picture in the area (negative: cut off on the left)
    y: int  # first screen row showing it
    rows: int  # screen rows showing it
    width: int  # screen columns of it inside the area
    first_row: int  # first and last picture row shown
    last_row: int
    first_column: int  # first picture column shown (0 unless cut off on the left)
    whole: bool  # every row and column of the picture is on the screen

    def describe(self):
        return ("scale %d, %d columns at %d,%d, picture rows %d-%d on %d screen rows%s" %
                (self.scale, self.width, self.x, self.y, self.first_row, self.last_row,
                 self.rows, "" if self.whole else ", a part"))


def rgb_image(path):
    with Image.open(path) as image:
        return image.width, image.height, image.convert("RGB").tobytes()


def _rows(rgb, width, height, x=0, y=0, w=None, h=None, stride=None):
    stride = width if stride is None else stride
    w = width if w is None else w
    h = height if h is None else h
    return [rgb[((y + r) * stride + x) * 3:((y + r) * stride + x + w) * 3] for r in range(h)]


def _widen(row, scale):
    if scale == 1:
        return row
    return b"".join(row[i:i + 3] * scale for i in range(0, len(row), 3))


def _is_black(row):
    return not row.strip(b"\0")


def _runs(rows):
    """Consecutive equal rows as [row, first index, count]."""
    runs = []
    for index, row in enumerate(rows):
        if runs and runs[-1][0] == row:
            runs[-1][2] += 1
        else:
            runs.append([row, index, 1])
    return runs


def _column_candidates(screen, picture, max_scale):
    """(scale, x, first picture column) where some screen row is a picture row at that scale:
    whole and widened, or (at scale 1) a part of one, as through a narrower area. A row that
    repeats (a text screen's shading) matches at several places: each is a candidate."""
    # The rows with the most changes of colour are the least likely to match by chance.
    def changes(row):
        return sum(row[i:i + 3] != row[i + 3:i + 6] for i in range(0, len(row) - 3, 3))
    probes = sorted(set(picture), key=changes, reverse=True)[:5]
    for scale in range(max_scale, 0, -1):
        for probe in probes:
            wide = _widen(probe, scale)
            for row in screen:
                at = row.find(wide)
                found = at >= 0
                while at >= 0:
                    if at % 3 == 0:
                        yield scale, at // 3, 0
                    at = row.find(wide, at + 1)
                if found:
                    break
    # Narrower than the picture: the area shows a part of each row, one pixel each.
    middle = screen[len(screen) // 2]
    if not _is_black(middle):
        for row in picture:
            at = row.find(middle)
            while at >= 0:
                if at % 3 == 0:
                    yield 1, -(at // 3), at // 3
                at = row.find(middle, at + 1)


def find(shot, picture_rgb, picture_w, picture_h, area=None, whole=False, black_around=True):
    """The picture's placement in the area (x, y, w, h) of the screenshot (width, height, rgb).
    black_around: nothing but black beside the picture (a window); else anything may stand
    there (a page's focus ring), as long as it does not cover the picture."""
    shot_w, shot_h, shot_rgb = shot
    ax, ay, aw, ah = area if area else (0, 0, shot_w, shot_h)
    if ax < 0 or ay < 0 or aw <= 0 or ah <= 0 or ax + aw > shot_w or ay + ah > shot_h:
        raise ValueError("area %dx%d at %d,%d is not inside the %dx%d screenshot" %
                         (aw, ah, ax, ay, shot_w, shot_h))
    screen = _rows(shot_rgb, aw, ah, ax, ay, stride=shot_w)
    picture = _rows(picture_rgb, picture_w, picture_h)
    first_failure = None
    for tried, candidate in enumerate(_column_candidates(screen, picture,
                                                         max(1, aw // picture_w))):
        try:
            return _placed_at(screen, picture, picture_w, aw, whole, black_around, *candidate)
        except NotPlaced as failure:
            first_failure = first_failure or failure
        if tried >= 64:
            break
    if first_failure is not None:
        raise first_failure
    raise NotPlaced("no screen row is a row of the %dx%d picture with each of its columns on "
                    "a whole number of screen columns" % (picture_w, picture_h))


def _placed_at(screen, picture, picture_w, aw, whole, black_around, scale, x, first_column):
    picture_h = len(picture)
    left = max(x, 0)
    width = min(picture_w * scale - first_column, aw - left)
    # The picture's rows as the area shows them at that scale.
    shown = [_widen(row, scale)[first_column * 3:(first_column + width) * 3] for row in picture]
    groups = _runs(shown)
    where = {}
    for number, (row, _, _) in enumerate(groups):
        where.setdefault(row, []).append(number)

    # Every screen row: black outside the picture's columns, and inside them a picture row.
    sequence = []  # the area's runs of equal rows: [group numbers or None, first, count, row]
    for y, row in enumerate(screen):
        outside = row[:left * 3] + row[(left + width) * 3:]
        if black_around and not _is_black(outside):
            column = next(i for i in range(0, len(outside), 3) if outside[i:i + 3] != b"\0\0\0")
            column //= 3
            column = column if column < left else column + width
            raise NotPlaced("screen pixel %d,%d beside the picture is not black" % (column, y))
        inside = row[left * 3:(left + width) * 3]
        numbers = where.get(inside)
        if numbers is None and not _is_black(inside) and black_around:
            raise NotPlaced("screen row %d is no row of the picture at scale %d" % (y, scale))
        if sequence and sequence[-1][0] == numbers and sequence[-1][3] == inside:
            sequence[-1][2] += 1
        else:
            sequence.append([numbers, y, 1, inside])

    # Runs at either end that are black or no picture row are border (black, or a page's
    # focus ring); the picture's own black rows there are counted in below.
    while sequence and (sequence[0][0] is None or _is_black(sequence[0][3])):
        sequence.pop(0)
    while sequence and (sequence[-1][0] is None or _is_black(sequence[-1][3])):
        sequence.pop()
    if not sequence:
        raise NotPlaced("the picture's rows are nowhere in the area")
    for numbers, y, _, content in sequence:
        if numbers is None:
            raise NotPlaced("screen row %d is %s inside the picture" %
                            (y, "black" if _is_black(content) else "no row of the picture"))

    # The runs must step through the picture's groups of rows one at a time, in order; the
    # first run may be any group whose successor follows it.
    path = []
    for index, (numbers, y, count, _) in enumerate(sequence):
        if not path:
            following = sequence[index + 1][0] if index + 1 < len(sequence) else None
            start = [n for n in numbers if following is None or n + 1 in following]
            path.append((start[0] if start else numbers[0], y, count))
        elif path[-1][0] + 1 in numbers:
            path.append((path[-1][0] + 1, y, count))
        else:
            previous = groups[path[-1][0]]
            raise NotPlaced("screen row %d shows picture rows out of order (after rows %d-%d)" %
                            (y, previous[1], previous[1] + previous[2] - 1))

    # Each picture row on about the same number of screen rows: one stretch for all.
    inner = path[1:-1] or path
    stretch = (sum(count for _, _, count in inner) /
               sum(groups[number][2] for number, _, _ in inner))
    for number, y, count in path[1:-1]:
        expected = groups[number][2] * stretch
        if abs(count - expected) > 1.5:
            raise NotPlaced("picture rows %d-%d take %d screen rows at %d, not about %.1f" %
                            (groups[number][1], groups[number][1] + groups[number][2] - 1,
                             count, y, expected))
    # Black rows of the picture above and below what was matched run into the border: where
    # the area has room for them at that stretch, they count as shown.
    first_group, last_group = path[0][0], path[-1][0]
    top = path[0][1]
    bottom = path[-1][1] + path[-1][2]
    if all(_is_black(groups[n][0]) for n in range(first_group)):
        above = round(sum(groups[n][2] for n in range(first_group)) * stretch)
        if top - above >= -1:
            top, first_group = max(0, top - above), 0
    if all(_is_black(groups[n][0]) for n in range(last_group + 1, len(groups))):
        below = round(sum(groups[n][2] for n in range(last_group + 1, len(groups))) * stretch)
        if bottom + below <= len(screen) + 1:
            bottom, last_group = min(len(screen), bottom + below), len(groups) - 1
    placement = Placement(scale=scale, x=x, y=top, rows=bottom - top, width=width,
                          first_row=groups[first_group][1],
                          last_row=groups[last_group][1] + groups[last_group][2] - 1,
                          first_column=first_column,
                          whole=(first_group == 0 and last_group == len(groups) - 1 and
                                 first_column == 0 and width == picture_w * scale))
    if whole and not placement.whole:
        raise NotPlaced("only a part of the picture is on the screen: " + placement.describe())
    return placement


def _distinct_runs(rows):
    """The first index of each run of equal consecutive rows."""
    return [i for i in range(len(rows)) if i == 0 or rows[i] != rows[i - 1]]


def _reduced(image):
    """The image with each run of equal rows, then of equal columns, kept once."""
    rows = _rows(image.tobytes(), image.width, image.height)
    keep_rows = _distinct_runs(rows)
    columns = _rows(image.transpose(Image.Transpose.ROTATE_90).tobytes(), image.height,
                    image.width)
    keep_columns = _distinct_runs(columns[::-1])
    return [b"".join(rows[y][x * 3:x * 3 + 3] for x in keep_columns) for y in keep_rows]


def shows_every_pixel(box, picture):
    """Whether the box (a PIL image) shows the picture scaled by any amount of at least one
    screen pixel each: every row and column of it, in order, none lost. Raises NotPlaced."""
    if box.width < picture.width or box.height < picture.height:
        raise NotPlaced("%dx%d screen pixels cannot hold every pixel of the %dx%d picture" %
                        (box.width, box.height, picture.width, picture.height))
    shown, wanted = _reduced(box), _reduced(picture)
    if shown != wanted:
        raise NotPlaced("the %dx%d box is not the picture with every row and column in it "
                        "(%d x %d distinct against %d x %d)" %
                        (box.width, box.height, len(shown[0]) // 3 if shown else 0, len(shown),
                         len(wanted[0]) // 3 if wanted else 0, len(wanted)))


def cut(shot, area, placement, path):
    """Writes the screen pixels the picture covers as a PNG."""
    shot_w, shot_h, shot_rgb = shot
    ax, ay, _, _ = area if area else (0, 0, shot_w, shot_h)
    image = Image.frombytes("RGB", (shot_w, shot_h), shot_rgb)
    left = ax + max(placement.x, 0)
    image.crop((left, ay + placement.y, left + placement.width,
                ay + placement.y + placement.rows)).save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shot")
    parser.add_argument("picture")
    parser.add_argument("area", nargs=4, type=int, metavar="X Y WIDTH HEIGHT")
    parser.add_argument("--whole", action="store_true")
    parser.add_argument("--cut")
    args = parser.parse_args()
    try:
        shot = rgb_image(args.shot)
        picture_w, picture_h, picture_rgb = rgb_image(args.picture)
        placement = find(shot, picture_rgb, picture_w, picture_h, tuple(args.area), args.whole)
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    except NotPlaced as error:
        print("not the picture with whole columns: %s" % error, file=sys.stderr)
        return 1
    print(placement.describe())
    if args.cut:
        cut(shot, tuple(args.area), placement, args.cut)
    return 0


if __name__ == "__main__":
    sys.exit(main())
