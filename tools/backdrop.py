# SPDX-License-Identifier: Zlib
"""The backdrop picture and the palette, from integer arithmetic only.

Every value is an exact integer computation, so the bytes are the same on
every machine and every Python version.
"""

WIDTH = 320
HEIGHT = 200

# The backdrop uses indices 128 to 255 only; the text colours live below.
RAMP_FIRST = 128
RAMP_LENGTH = 128


def _hash(x, y, seed):
    """A well-mixed 16-bit value for one lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFFFF


def _smooth(t, scale):
    """Smoothstep of t / scale, as a fraction of scale: 3t^2 - 2t^3."""
    return t * t * (3 * scale - 2 * t) // (scale * scale)


def _value_noise(x, y, cell, seed):
    """Value noise 0..65535 over a lattice of cell pixels, wrapping at the
    picture's edges so the texture tiles."""
    cells_x, cells_y = WIDTH // cell, HEIGHT // cell
    gx, fx = divmod(x, cell)
    gy, fy = divmod(y, cell)
    sx, sy = _smooth(fx, cell), _smooth(fy, cell)
    x0, x1 = gx % cells_x, (gx + 1) % cells_x
    y0, y1 = gy % cells_y, (gy + 1) % cells_y
    top = _hash(x0, y0, seed) * (cell - sx) + _hash(x1, y0, seed) * sx
    bottom = _hash(x0, y1, seed) * (cell - sx) + _hash(x1, y1, seed) * sx
    return (top * (cell - sy) + bottom * sy) // (cell * cell)


def _turbulence(x, y, octaves):
    """Octaves of noise, each half the size and half the weight of the one
    before, from cells of 40 pixels: 0 to 65535 * (2 - 2 ** (1 - octaves))."""
    total = 0
    for octave in range(octaves):
        total += _value_noise(x, y, 40 >> octave, octave + 1) >> octave
    return total


def _sine(phase):
    """sin(2*pi*phase/256) * 1024, by Bhaskara's rational approximation."""
    phase &= 255
    half, x = divmod(phase, 128)
    product = x * (128 - x)
    value = 4 * 1024 * product // (5 * 128 * 128 // 4 - product)
    return -value if half else value


def _vein(phase):
    """0..1024: bright only where the sine of phase crosses zero."""
    return max(0, 1024 - abs(_sine(phase)) * 5)


def picture():
    """64000 palette indices, rows top to bottom: dark marble crossed by thin
    light veins, the main ones running diagonally, fainter ones across them,
    all wandering with the turbulence."""
    pixels = bytearray(WIDTH * HEIGHT)
    full_turbulence = 65535 * 15 // 8
    for y in range(HEIGHT):
        for x in range(WIDTH):
            bend = _turbulence(x, y, 3) // 1024
            main = _vein((x * 3 + y * 2) // 2 + bend)
            faint = _vein((x * 2 - y * 3) // 3 + bend * 3 // 2 + 64)
            cloud = _turbulence(x, y, 4) * 56 // full_turbulence
            level = cloud + max(main * 70, faint * 36) // 1024
            pixels[y * WIDTH + x] = RAMP_FIRST + min(RAMP_LENGTH - 1, level)
    return bytes(pixels)


def _blend(a, b, step, steps):
    return tuple(a[i] + (b[i] - a[i]) * step // steps for i in range(3))


def _ramp(stops, count):
    """count colours through the stops, evenly spaced, first and last
    included."""
    colours = []
    segments = len(stops) - 1
    for i in range(count):
        position = i * segments * 64 // (count - 1)
        segment = min(segments - 1, position // 64)
        colours.append(_blend(stops[segment], stops[segment + 1], position - segment * 64, 64))
    return colours


def palette():
    """768 bytes of 6-bit components (0 to 63)."""
    entries = [(0, 0, 0)] * 256
    # Index 0 is every shadow and the darkest corner of the first line.
    entries[0] = (1, 1, 3)
    # 1 to 29: the first sample lines, darkest at the bottom right of each
    # glyph, brightest at its top left.
    for i, colour in enumerate(_ramp([(44, 8, 6), (58, 22, 4), (63, 44, 8), (63, 63, 40)], 29)):
        entries[1 + i] = colour
    # 82 to 104: the mirrored line.
    for i, colour in enumerate(_ramp([(2, 22, 30), (8, 44, 52), (44, 63, 63)], 23)):
        entries[82 + i] = colour
    # 90 alone: the single-colour line, set apart from the ramp around it.
    entries[90] = (63, 30, 56)
    # 128 to 255: the backdrop, kept dark and cool so the warm text stands
    # out.
    for i, colour in enumerate(_ramp([(2, 3, 8), (8, 10, 18), (14, 15, 24), (30, 30, 38)], RAMP_LENGTH)):
        entries[RAMP_FIRST + i] = colour
    return bytes(component for entry in entries for component in entry)
