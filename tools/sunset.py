#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes a truecolour picture for textfx-render's docs to lay text on: an
evening sky shading from deep blue to orange, a sun low over it, and two
ranges of hills with a grain of noise, as an 8-bit RGB PNG of thousands of
colours.

    python3 tools/sunset.py OUTPUT.png

Integer arithmetic only, so the bytes are the same on every machine.
"""

import struct
import sys
import zlib

# Leave no byte-code caches in the source tree.
sys.dont_write_bytecode = True

from backdrop import _value_noise  # noqa: E402

WIDTH = 320
HEIGHT = 180


def _mix(a, b, t, scale):
    """a to b, t / scale of the way, each component rounded down."""
    return tuple(x + (y - x) * t // scale for x, y in zip(a, b))


def _sky(y):
    top, middle, horizon = (20, 24, 72), (150, 70, 120), (255, 160, 70)
    if y < HEIGHT // 2:
        return _mix(top, middle, y, HEIGHT // 2)
    return _mix(middle, horizon, y - HEIGHT // 2, HEIGHT // 2)


def _pixel(x, y):
    colour = _sky(y)
    # The sun, its rim softened over four pixels.
    dx, dy = x - 230, y - 118
    distance = dx * dx + dy * dy
    if distance < 30 * 30:
        colour = (255, 236, 170)
    elif distance < 34 * 34:
        colour = _mix((255, 236, 170), colour, distance - 30 * 30, 34 * 34 - 30 * 30)
    # Two ranges of hills, the nearer darker, their ridges from noise.
    for base, height, cell, seed, shade in ((128, 34, 40, 3, (70, 40, 70)), (150, 26, 24, 7, (30, 20, 40))):
        ridge = base - height * _value_noise(x, 0, cell, seed) // 65536
        if y >= ridge:
            grain = _value_noise(x, y, 3, seed + 1) * 12 // 65536
            colour = tuple(min(255, c + grain) for c in shade)
    return colour


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            rows.extend(_pixel(x, y))
    png = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
           _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b""))
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
