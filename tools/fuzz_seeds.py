#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/.

    python3 tools/fuzz_seeds.py

Each seed is laid out as its target's comment says: a load of each kind
with the length told truthfully and with lengths that lie, and a call of
each renderer inside the frame, across its edges and with no font; the font
parser's seeds are tools/font_samples.py's fonts, in every format, whole and
cut short (the font format tests read them too).
"""

import os
import struct

import files
import font_samples

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "tests", "fuzz", "corpus")
TRUTHFUL = 4


def asset(name):
    with open(os.path.join(HERE, "..", "assets", name), "rb") as f:
        return f.read()


def pattern(size, seed):
    return bytes((i * 7 + seed + i // 251) & 0xFF for i in range(size))


def load(kind, reported, contents):
    flags = kind | (TRUTHFUL if reported is None else 0)
    return bytes([flags]) + struct.pack("<I", reported or 0) + contents


def loader_seeds():
    picture, palette, font_vga, broadway = (
        asset("tex.scr"), asset("tex.pal"), asset("font.vga"), asset("broadway.fnt"))
    return {
        "picture": load(0, None, picture),
        "picture-short": load(0, None, picture[:1000]),
        "palette": load(1, None, palette),
        "palette-longer": load(1, None, palette + b"\x3f" * 5),
        "font-with-header": load(2, None, font_vga),
        "font-header-only": load(2, None, font_vga[:18]),
        "font-longer-than-told": load(2, 100, font_vga),
        "font-shorter-than-told": load(2, 5000, font_vga),
        "font-too-long": load(2, 70000, font_vga),
        "bare-font": load(3, None, broadway),
        "bare-font-empty": load(3, None, b""),
        "bare-font-told-zero": load(3, 0, broadway[:64]),
    }


def call(renderer, x, y, base, text, font):
    return struct.pack("<BhhBB", renderer, x, y, base, len(text)) + text + font


def render_seeds():
    font = asset("broadway.fnt")
    line = "Hola, señor".encode("latin-1")
    seeds = {}
    for renderer in range(10):
        seeds["inside-%d" % renderer] = call(renderer, 10, 50, 24, line, font)
        seeds["edges-%d" % renderer] = call(renderer, 300, 190, 200, bytes(range(0, 255, 6)), font)
    seeds["top-left"] = call(4, -16, -1, 10, b"AB", font)
    seeds["long-text"] = call(7, 0, 100, 90, bytes(range(255)), font)
    seeds["short-table"] = call(2, 10, 50, 24, b"\x00\x01\x41", pattern(40, 1))
    seeds["no-font"] = call(9, 10, 50, 24, b"A", b"")
    return seeds


def font_seeds():
    seeds = font_samples.samples()
    for name in ("psf2-12x20.psfu", "bdf-5x9.bdf", "pcf-lsb-byte-msb-bit-pad2-unit2.pcf"):
        whole = seeds[name]
        seeds["cut-" + name] = whole[:len(whole) * 2 // 3]
    return seeds


def main():
    for target, seeds in (("loader_fuzz", loader_seeds()), ("render_fuzz", render_seeds()),
                          ("font_fuzz", font_seeds())):
        files.write_files(os.path.join(CORPUS, target), seeds)


if __name__ == "__main__":
    main()
