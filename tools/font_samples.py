# SPDX-License-Identifier: Zlib
"""Small fonts in every format the library reads, drawn from our font.vga.

Used by tools/fuzz_seeds.py for the font parser's seeds, which the font
format tests read as well. Each writer takes a Sample: a cell, and glyphs
as (characters, rows) where rows are lists of 0/1 pixels; each glyph's
first character is its code in PCF and BDF.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The characters of the samples: ASCII, the Spanish letters of a test
# sentence, and the replacement character (drawn as the vga "?" inverted).
CHARACTERS = " ?ACabcnoqu,\u00e1\u00e9\u00ed\u00f3\u00fa\u00f1\u00bf\ufffd"


class Sample:
    def __init__(self, width, height, ascent, glyphs):
        self.width, self.height, self.ascent = width, height, ascent
        self.glyphs = glyphs  # [(characters, rows)], rows[y][x] in 0/1


def vga_rows(character):
    with open(os.path.join(HERE, "..", "assets", "font.vga"), "rb") as f:
        table = f.read()[18:]
    if character == "\ufffd":
        return [[1 - bit for bit in row] for row in vga_rows("?")]
    code = character.encode("cp437")[0]
    return [[(table[code * 16 + y] >> (7 - x)) & 1 for x in range(8)] for y in range(16)]


def sample(scale_x=1, scale_y=1, left=0, top=0, width=None, height=None, sequences=False,
           replacement=True):
    """The vga glyphs, each pixel scale_x by scale_y, moved by (left, top) in
    a cell of width x height (by default just large enough). Without the
    replacement, whose code is far from the others, a PCF's encoding table
    stays small."""
    width = width or 8 * scale_x + left
    height = height or 16 * scale_y + top
    glyphs = []
    for character in CHARACTERS if replacement else CHARACTERS[:-1]:
        rows = [[0] * width for _ in range(height)]
        for y, row in enumerate(vga_rows(character)):
            for x, bit in enumerate(row):
                for dy in range(scale_y):
                    for dx in range(scale_x):
                        cy, cx = top + y * scale_y + dy, left + x * scale_x + dx
                        if bit and cy < height and cx < width:
                            rows[cy][cx] = 1
        names = [character]
        accented = "\u00e1\u00e9\u00ed\u00f3\u00fa"
        if sequences and character in accented:
            names.append("aeiou"[accented.index(character)] + "\u0301")
        glyphs.append((names, rows))
    return Sample(width, height, height * 3 // 4, glyphs)


def packed(rows, width):
    out = bytearray()
    for row in rows:
        for start in range(0, width, 8):
            byte = 0
            for x in range(start, min(start + 8, width)):
                byte |= row[x] << (7 - (x - start))
            out.append(byte)
    return bytes(out)


def psf1(font, glyph_count=256, table=True):
    mode = (1 if glyph_count == 512 else 0) | (2 if table else 0)
    glyphs = font.glyphs + [([], [[0] * 8] * font.height)] * (glyph_count - len(font.glyphs))
    out = bytearray(b"\x36\x04" + bytes([mode, font.height]))
    for _, rows in glyphs:
        out += packed(rows, 8)
    for names, _ in glyphs if table else []:
        for name in names:
            if len(name) > 1:
                out += struct.pack("<H", 0xFFFE)
            out += b"".join(struct.pack("<H", ord(c)) for c in name)
        out += struct.pack("<H", 0xFFFF)
    return bytes(out)


def psf2(font, table=True):
    charsize = font.height * ((font.width + 7) // 8)
    out = bytearray(struct.pack("<8I", 0x864AB572, 0, 32, 1 if table else 0, len(font.glyphs),
                                charsize, font.height, font.width))
    for _, rows in font.glyphs:
        out += packed(rows, font.width)
    for names, _ in font.glyphs if table else []:
        for name in names:
            if len(name) > 1:
                out += b"\xfe"
            out += name.encode("utf-8")
        out += b"\xff"
    return bytes(out)


def ink(rows):
    """The lit box of a glyph: (left, right, top, bottom), right and bottom
    past the last lit column and row; (0, 0, 0, 0) when nothing is lit."""
    lit = [(x, y) for y, row in enumerate(rows) for x, bit in enumerate(row) if bit]
    if not lit:
        return 0, 0, 0, 0
    xs, ys = [x for x, _ in lit], [y for _, y in lit]
    return min(xs), max(xs) + 1, min(ys), max(ys) + 1


def bdf(font, registry="ISO10646", encoding="1"):
    descent = font.height - font.ascent
    lines = ["STARTFONT 2.1", "FONT -textfx-sample-medium-r-normal--%d-%d-75-75-c-%d-%s-%s"
             % (font.height, font.height * 10, font.width * 10, registry.lower(), encoding),
             "SIZE %d 75 75" % font.height,
             "FONTBOUNDINGBOX %d %d 0 %d" % (font.width, font.height, -descent),
             "STARTPROPERTIES 4", 'CHARSET_REGISTRY "%s"' % registry,
             'CHARSET_ENCODING "%s"' % encoding, "FONT_ASCENT %d" % font.ascent,
             "FONT_DESCENT %d" % descent, "ENDPROPERTIES", "CHARS %d" % len(font.glyphs)]
    for names, rows in font.glyphs:
        left, right, top, bottom = ink(rows)
        lines += ["STARTCHAR u%04X" % ord(names[0][0]), "ENCODING %d" % ord(names[0][0]),
                  "SWIDTH 500 0", "DWIDTH %d 0" % font.width,
                  "BBX %d %d %d %d" % (right - left, bottom - top, left, font.ascent - bottom),
                  "BITMAP"]
        box = [row[left:right] for row in rows[top:bottom]]
        lines += [packed([row], right - left).hex().upper() for row in box]
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    return ("\n".join(lines) + "\n").encode("ascii")


PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1, 2, 4, 8
PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 0x20, 0x100
MSB_BYTE, MSB_BIT, COMPRESSED = 4, 8, 0x100


def pcf(font, msb_byte=True, msb_bit=True, pad=4, unit=1, compressed=True, accelerators=True,
        registry="ISO10646", encoding="1"):
    order = (MSB_BYTE if msb_byte else 0) | (MSB_BIT if msb_bit else 0)
    word = ">" if msb_byte else "<"
    descent = font.height - font.ascent

    def table(format_bits, body):
        return struct.pack("<I", format_bits) + body

    strings = bytearray()

    def string(text):
        offset = len(strings)
        strings.extend(text.encode("ascii") + b"\0")
        return offset

    name = "-textfx-sample-medium-r-normal--%d-%d-75-75-c-%d-%s-%s" % (
        font.height, font.height * 10, font.width * 10, registry.lower(), encoding)
    props = [(string("FONT"), 1, string(name)),
             (string("CHARSET_REGISTRY"), 1, string(registry)),
             (string("CHARSET_ENCODING"), 1, string(encoding)),
             (string("FONT_ASCENT"), 0, font.ascent), (string("FONT_DESCENT"), 0, descent)]
    body = struct.pack(word + "I", len(props))
    for name_offset, is_string, value in props:
        body += struct.pack(word + "IBI", name_offset, is_string, value & 0xFFFFFFFF)
    body += b"\0" * ((4 - len(props) % 4) % 4)
    body += struct.pack(word + "I", len(strings)) + bytes(strings)
    tables = {PCF_PROPERTIES: table(order, body)}

    metrics = []
    bitmaps = bytearray()
    offsets = []
    pad_bits = pad * 8
    for _, rows in font.glyphs:
        left, right, top, bottom = ink(rows)
        metrics.append((left, right, font.width, font.ascent - top, bottom - font.ascent))
        offsets.append(len(bitmaps))
        row_bytes = (right - left + pad_bits - 1) // pad_bits * pad
        for row in rows[top:bottom]:
            line = bytearray(packed([row[left:right]], right - left)).ljust(row_bytes, b"\0")
            bitmaps += line
    bitmaps += b"\0" * ((-len(bitmaps)) % 4)
    if not msb_bit:
        bitmaps = bytearray(int("{:08b}".format(b)[::-1], 2) for b in bitmaps)
    if msb_byte != msb_bit and unit > 1:
        for i in range(0, len(bitmaps), unit):
            bitmaps[i:i + unit] = bitmaps[i:i + unit][::-1]

    if compressed:
        body = struct.pack(word + "h", len(metrics))
        body += b"".join(bytes(v + 0x80 for v in m) for m in metrics)
    else:
        body = struct.pack(word + "I", len(metrics))
        body += b"".join(struct.pack(word + "6h", *m, 0) for m in metrics)
    tables[PCF_METRICS] = table(order | (COMPRESSED if compressed else 0), body)

    pad_index = {1: 0, 2: 1, 4: 2, 8: 3}[pad]
    unit_index = {1: 0, 2: 1, 4: 2}[unit]
    sizes = [len(bitmaps)] * 4  # only the entry of our padding is read
    body = struct.pack(word + "I", len(offsets)) + struct.pack(word + "%dI" % len(offsets), *offsets)
    body += struct.pack(word + "4I", *sizes) + bytes(bitmaps)
    tables[PCF_BITMAPS] = table(order | pad_index | unit_index << 4, body)

    codes = [ord(names[0][0]) for names, _ in font.glyphs]
    rows_used = sorted({c >> 8 for c in codes})
    columns = [c & 0xFF for c in codes]
    first_column, last_column = min(columns), max(columns)
    first_row, last_row = rows_used[0], rows_used[-1]
    body = struct.pack(word + "5h", first_column, last_column, first_row, last_row, 0)
    for row in range(first_row, last_row + 1):
        for column in range(first_column, last_column + 1):
            code = row << 8 | column
            body += struct.pack(word + "H", codes.index(code) if code in codes else 0xFFFF)
    tables[PCF_BDF_ENCODINGS] = table(order, body)

    if accelerators:
        body = bytes([1, 1, 1, 1, 1, 0, 0, 0]) + struct.pack(word + "iii", font.ascent, descent, 0)
        body += struct.pack(word + "6h", 0, 0, font.width, 0, 0, 0) * 2
        tables[PCF_BDF_ACCELERATORS] = table(order, body)

    header = b"\x01fcp" + struct.pack("<I", len(tables))
    offset = len(header) + 16 * len(tables)
    contents, data = b"", b""
    for kind in sorted(tables):
        body = tables[kind] + b"\0" * ((-len(tables[kind])) % 4)
        fmt = struct.unpack("<I", tables[kind][:4])[0]
        contents += struct.pack("<4I", kind, fmt, len(tables[kind]), offset + len(data))
        data += body
    return header + contents + data


def byte_table(font):
    """256 glyphs of one byte per row, codepage 437 order, as broadway.fnt."""
    table = bytearray(256 * font.height)
    for names, rows in font.glyphs:
        try:
            code = names[0].encode("cp437")[0]
        except UnicodeEncodeError:
            continue
        table[code * font.height:(code + 1) * font.height] = packed(
            [(row + [0] * 8)[:8] for row in rows], 8)
    return bytes(table)


def samples():
    """The sample files by name: each format, several cells, byte and bit
    orders, paddings and scan units."""
    vga = sample()
    shifted = sample(left=2, top=1, width=12, height=20)
    wide = sample(scale_x=2)
    largest = sample(scale_x=4, scale_y=2)
    narrow = sample(width=5, height=9)
    small = {name: sample(replacement=False, **cell) for name, cell in (
        ("vga", {}), ("shifted", dict(left=2, top=1, width=12, height=20)),
        ("wide", dict(scale_x=2)), ("largest", dict(scale_x=4, scale_y=2)))}
    files = {
        "raw-8x16.fnt": byte_table(vga),
        "raw-8x9.fnt": byte_table(narrow),
        "vga-8x16.vga": b"\0" * 18 + byte_table(vga),
        "psf1-8x16.psf": psf1(vga),
        "psf1-512-sequences.psf": psf1(sample(sequences=True), 512),
        "psf1-no-table.psf": psf1(vga, table=False),
        "psf2-12x20.psfu": psf2(shifted),
        "psf2-5x9-sequences.psfu": psf2(sample(width=5, height=9, sequences=True)),
        "psf2-32x32.psfu": psf2(largest),
        "bdf-12x20.bdf": bdf(shifted),
        "bdf-16x16-latin1.bdf": bdf(wide, "ISO8859", "1"),
        "bdf-5x9.bdf": bdf(narrow),
        "bdf-koi8.bdf": bdf(vga, "KOI8", "R"),
        "pcf-32x32-uncompressed.pcf": pcf(small["largest"], compressed=False),
        "pcf-16x16-latin1-no-accelerators.pcf": pcf(small["wide"], registry="ISO8859",
                                                    accelerators=False),
        "pcf-koi8.pcf": pcf(small["vga"], registry="KOI8", encoding="R"),
    }
    for msb_byte in (True, False):
        for msb_bit in (True, False):
            for pad, unit in ((1, 1), (2, 2), (4, 1), (4, 4), (8, 2)):
                name = "pcf-%s-byte-%s-bit-pad%d-unit%d.pcf" % (
                    "msb" if msb_byte else "lsb", "msb" if msb_bit else "lsb", pad, unit)
                files[name] = pcf(small["shifted"], msb_byte, msb_bit, pad, unit)
    return files
