# SPDX-License-Identifier: Zlib
"""A heavy display face from a clean 8x16 one: main stems three columns
wide, secondary stems and horizontals hairlines, and hand-drawn glyphs
(broadway_glyphs.txt) where the rule would clog or break a letter."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
GLYPHS = os.path.join(HERE, "broadway_glyphs.txt")

# Columns 0 to 6 carry ink; column 7 stays empty to space the letters.
LAST_INK = 6


def _lit(glyph, row, column):
    return 0 <= row < 16 and 0 <= column < 8 and glyph[row] >> (7 - column) & 1


def _runs(glyph, row):
    """The horizontal runs of lit pixels in a row: (first, last) columns."""
    runs = []
    column = 0
    while column < 8:
        if _lit(glyph, row, column):
            first = column
            while column + 1 < 8 and _lit(glyph, row, column + 1):
                column += 1
            runs.append((first, column))
        column += 1
    return runs


def heavy(glyph):
    """Thickens the leftmost stem of each row to three columns and thins any
    stem right of it to its outer column; horizontals stay one row high."""
    out = list(glyph)
    for row in range(16):
        stems = [(first, last) for first, last in _runs(glyph, row)
                 if all(_lit(glyph, row - 1, c) or _lit(glyph, row + 1, c)
                        for c in range(first, last + 1))
                 and last - first <= 2]
        for index, (first, last) in enumerate(stems):
            if index == 0:
                right = min(LAST_INK, first + 2)
                # Leave at least one empty column before the next run.
                for column in range(last + 1, right + 1):
                    if not _lit(glyph, row, column + 1):
                        out[row] |= 0x80 >> column
            elif first >= 4:
                for column in range(first, last):
                    out[row] &= ~(0x80 >> column) & 0xFF
    return out


def _read_overrides():
    """Glyphs drawn by hand: a line "code NN" or "char X", then 16 rows of
    eight '#' (lit) or '.' (unlit)."""
    overrides = {}
    with open(GLYPHS, encoding="utf-8") as file:
        lines = [line.rstrip("\n") for line in file]
    index = 0
    while index < len(lines):
        line = lines[index].strip()
        index += 1
        if not line or line.startswith(";"):
            continue
        keyword, _, value = line.partition(" ")
        if keyword == "char":
            code = value.encode("cp437")[0]
        elif keyword == "code":
            code = int(value, 0)
        else:
            raise ValueError("broadway_glyphs.txt: unexpected line " + repr(line))
        rows = lines[index:index + 16]
        index += 16
        if len(rows) != 16 or any(len(r) != 8 or set(r) - {"#", "."} for r in rows):
            raise ValueError("broadway_glyphs.txt: bad glyph for " + value)
        overrides[code] = [int(r.replace("#", "1").replace(".", "0"), 2) for r in rows]
    return overrides


def _is_lettering(code):
    character = bytes([code]).decode("cp437")
    return 33 <= code <= 126 or character.isalpha()


def table(base):
    """The broadway table from a 4096-byte base table in codepage-437 order."""
    overrides = _read_overrides()
    out = bytearray()
    for code in range(256):
        glyph = list(base[16 * code:16 * code + 16])
        if code in overrides:
            glyph = overrides[code]
        elif _is_lettering(code):
            glyph = heavy(glyph)
        out += bytes(glyph)
    return bytes(out)
