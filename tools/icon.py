#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes the desktop icon: "tx" in the demo's quadruple style, with the
broadway face, over a crop of the backdrop, in the demo's palette.

    python3 tools/icon.py [assets_folder [output_folder]]

Defaults: assets/ and packaging/icons/. Writes textfx-32.png, the picture
itself, textfx-64.png, the same with each pixel doubled, and textfx.svg, the
same pixels as squares, so every size stays crisp. The output depends only
on the data files, so running it again gives the same bytes.
"""

import os
import struct
import sys
import zlib

# Leave no byte-code caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import files  # noqa: E402

SIZE = 32
SCREEN_WIDTH = 320
# The crop's top-left corner on the backdrop: a stretch with a vein across.
CROP_X, CROP_Y = 136, 84
TEXT = b"tx"
# The top of the warm gradient the demo's sample lines use (indices 1 to 29).
BASE_COLOUR = 29


def widen(component):
    """A 6-bit DAC component as the 8-bit value the screen shows."""
    component &= 0x3F
    return (component << 2) | (component >> 4)


def pixels(assets):
    """The 32x32 icon as palette indices, top row first, and the palette as
    768 8-bit components."""
    def read(name):
        with open(os.path.join(assets, name), "rb") as file:
            return file.read()

    backdrop, palette, font = read("tex.scr"), read("tex.pal"), read("broadway.fnt")
    picture = [list(backdrop[(CROP_Y + y) * SCREEN_WIDTH + CROP_X:][:SIZE]) for y in range(SIZE)]
    glyphs = [font[code * 16:code * 16 + 16] for code in TEXT]
    lit = [r for r in range(16) if any(glyph[r] for glyph in glyphs)]
    # The letters' lit rows centred on the icon.
    top = (SIZE - 2 * (lit[-1] + 1 - lit[0])) // 2 - 2 * lit[0]
    # The quadruple style: each font pixel a 2x2 block, glyph row r and
    # column k in colour (base - r - k) mod 256.
    for n, glyph in enumerate(glyphs):
        for r in lit:
            for k in range(8):
                if glyph[r] & (0x80 >> k):
                    for dy in range(2):
                        for dx in range(2):
                            picture[top + 2 * r + dy][16 * n + 2 * k + dx] = \
                                (BASE_COLOUR - r - k) % 256
    return picture, bytes(widen(c) for c in palette)


def png(picture, palette, scale):
    """An 8-bit indexed PNG of the picture with each pixel scale x scale."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    size = len(picture) * scale
    rows = b"".join(b"\0" + bytes(v for v in row for _ in range(scale))
                    for row in picture for _ in range(scale))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) +
            chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def svg(picture, palette):
    """The picture as unit squares, runs of one colour in a row merged."""
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d" shape-rendering="crispEdges">' % ((len(picture),) * 4)]
    for y, row in enumerate(picture):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            colour = palette[3 * row[x]:3 * row[x] + 3]
            out.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>'
                       % ((x, y, end - x) + tuple(colour)))
            x = end
    out.append("</svg>")
    return ("\n".join(out) + "\n").encode()


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    assets = arguments[1] if len(arguments) > 1 else os.path.join(here, "..", "assets")
    folder = arguments[2] if len(arguments) > 2 else os.path.join(here, "..", "packaging", "icons")
    picture, palette = pixels(assets)
    files.write_files(folder, {
        "textfx-32.png": png(picture, palette, 1),
        "textfx-64.png": png(picture, palette, 2),
        "textfx.svg": svg(picture, palette),
    })
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
