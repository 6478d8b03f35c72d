# SPDX-License-Identifier: Zlib
"""Reading PSF1/PSF2 console fonts and laying them out in codepage-437 order."""

import gzip

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_SEPARATOR = 0xFFFF
PSF1_STARTSEQ = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_UNICODE_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_STARTSEQ = 0xFE

# What the PC's character generator shows for the codes that ASCII leaves to
# control characters: 1 to 31 and 127. Code 0 is a blank cell.
CP437_LOW = (
    "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
)
CP437_DEL = "⌂"


def cp437_character(code):
    """The Unicode character that codepage 437 shows for code (0 to 255)."""
    if code < 32:
        return CP437_LOW[code]
    if code == 127:
        return CP437_DEL
    return bytes([code]).decode("cp437")


class PsfFont:
    """Glyphs of height rows, width at most 8 columns, indexed by Unicode."""

    def __init__(self, width, height, glyphs, unicode_map):
        self.width = width
        self.height = height
        self.glyphs = glyphs  # list of lists of row bytes, bit 7 leftmost
        self.unicode_map = unicode_map  # character -> glyph index


def _psf1(data):
    mode, charsize = data[2], data[3]
    count = 512 if mode & PSF1_MODE512 else 256
    glyphs = [list(data[4 + i * charsize:4 + (i + 1) * charsize]) for i in range(count)]
    unicode_map = {}
    if mode & PSF1_MODEHASTAB:
        position = 4 + count * charsize
        index = 0
        in_sequence = False
        while index < count and position + 1 < len(data):
            value = data[position] | data[position + 1] << 8
            position += 2
            if value == PSF1_SEPARATOR:
                index += 1
                in_sequence = False
            elif value == PSF1_STARTSEQ:
                in_sequence = True
            elif not in_sequence:
                unicode_map.setdefault(chr(value), index)
    return PsfFont(8, charsize, glyphs, unicode_map)


def _psf2(data):
    def word(offset):
        return int.from_bytes(data[offset:offset + 4], "little")

    header_size, flags = word(8), word(12)
    count, charsize, height, width = word(16), word(20), word(24), word(28)
    if width > 8:
        raise ValueError("only fonts up to 8 columns wide are read")
    glyphs = [list(data[header_size + i * charsize:header_size + (i + 1) * charsize])
              for i in range(count)]
    unicode_map = {}
    if flags & PSF2_HAS_UNICODE_TABLE:
        position = header_size + count * charsize
        index = 0
        in_sequence = False
        while index < count and position < len(data):
            byte = data[position]
            if byte == PSF2_SEPARATOR:
                index += 1
                in_sequence = False
                position += 1
                continue
            if byte == PSF2_STARTSEQ:
                in_sequence = True
                position += 1
                continue
            # One UTF-8 character.
            length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
            character = data[position:position + length].decode("utf-8")
            position += length
            if not in_sequence:
                unicode_map.setdefault(character, index)
    return PsfFont(width, height, glyphs, unicode_map)


def read_psf(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == PSF1_MAGIC:
        return _psf1(data)
    if data[:4] == PSF2_MAGIC:
        return _psf2(data)
    raise ValueError(path + " is not a PSF font")
