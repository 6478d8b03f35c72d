#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/.

    python3 tools/fuzz_seeds.py

Each seed is laid out as its target's comment says: a load of each kind
with the length told truthfully and with lengths that lie, and a call of
each renderer inside the frame, across its edges and with no font; the font
parser's seeds are tools/font_samples.py's fonts, in every format, whole and
cut short (the font format tests read them too); the gzip decoders' are
gzip files of one member, two and an empty one, and one cut short; the
Unicode table's are tables with single code points and sequences of
several lengths on one letter, with texts that take each.
"""

import gzip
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


def gunzip_seeds():
    text = b"Hola, se\xc3\xb1or. " * 40
    one = gzip.compress(text, mtime=0)
    return {
        "one-member": one,
        "two-members": one + gzip.compress(pattern(3000, 5), mtime=0),
        "empty-member-first": gzip.compress(b"", mtime=0) + one,
        "zeros": gzip.compress(bytes(200000), mtime=0),
        "cut": one[:len(one) // 2],
    }


def unicode_table_seed(glyphs, table, text):
    return bytes([glyphs - 1]) + struct.pack("<H", len(table)) + table + text


def unicode_table_seeds():
    e, acute, grave = "e".encode(), "\u0301".encode(), "\u0300".encode()
    # Glyph 0 "e", 1 "é" and e + U+0301, 2 e + U+0301 + U+0300, 3 U+FFFD.
    table = (e + b"\xff" + "\u00e9".encode() + b"\xfe" + e + acute + b"\xff" +
             b"\xfe" + e + acute + grave + b"\xff" + "\ufffd".encode() + b"\xff")
    marks = b"".join(b"\xfe" + e + chr(0x300 + k).encode() for k in range(40)) + b"\xff"
    return {
        "sequences": unicode_table_seed(4, table, e + acute + grave + e + acute + e + grave + b"\xc3"),
        "many-on-one-letter": unicode_table_seed(1, marks, b"".join(e + chr(0x300 + k).encode()
                                                                   for k in range(0, 48, 3))),
        "no-table": unicode_table_seed(2, b"", b"AB"),
    }


def main():
    for target, seeds in (("loader_fuzz", loader_seeds()), ("render_fuzz", render_seeds()),
                          ("font_fuzz", font_seeds()), ("gunzip_fuzz", gunzip_seeds()),
                          ("unicode_table_fuzz", unicode_table_seeds())):
        files.write_files(os.path.join(CORPUS, target), seeds)


if __name__ == "__main__":
    main()
