# SPDX-License-Identifier: Zlib
"""The two glyph tables: "font.vga" from console-setup's VGA faces and
"broadway.fnt", a heavy display face derived from Spleen."""

import os

import broadway_face
import psf

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(HERE, "font_sources")

# What "font.vga" carries in front of its table; the demo never looks at it.
VGA_HEADER = b"textfx font 8x16\r\n"

# For codes no source face has: a look-alike the faces do have.
LOOK_ALIKES = {"►": "▶", "◄": "◀"}


def _table(faces):
    """4096 bytes in codepage-437 order. Each code takes its glyph from the
    first face that draws its character (or a look-alike) with a glyph of its
    own. A glyph that a face's Unicode table gives to several characters of
    the code page (double-line boxes mapped onto single ones, say) is a
    stand-in, used only when no face has better; a code no face has at all
    is a blank cell."""
    characters = [psf.cp437_character(code) for code in range(256)]

    def lookup(face, character):
        index = face.unicode_map.get(character)
        if index is None and character in LOOK_ALIKES:
            index = face.unicode_map.get(LOOK_ALIKES[character])
        return index

    table = bytearray()
    for character in characters:
        stand_in = None
        glyph = None
        for face in faces:
            index = lookup(face, character)
            if index is None:
                continue
            sharers = sum(1 for other in characters if lookup(face, other) == index)
            if sharers == 1:
                glyph = face.glyphs[index]
                break
            if stand_in is None:
                stand_in = face.glyphs[index]
        if glyph is None:
            glyph = stand_in if stand_in is not None else [0] * 16
        table += bytes(glyph)
    return bytes(table)


def _face(name):
    face = psf.read_psf(os.path.join(FONTS, name))
    assert face.width == 8 and face.height == 16, name
    return face


# FullGreek-VGA16 first: it draws every box-drawing character and arrow of
# its own, where Uni2-VGA16 maps the double lines and the solid arrows onto
# the single-line and plain ones. Uni2-VGA16 has the few Latin letters
# FullGreek-VGA16 lacks.
VGA_FACES = ("FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz")


def font_vga():
    faces = [_face(name) for name in VGA_FACES]
    table = _table(faces)
    assert len(VGA_HEADER) == 18 and len(table) == 4096
    return VGA_HEADER + table


def broadway():
    # Spleen lacks most of the PC's symbols and box drawing; those come from
    # the VGA faces, untouched.
    base = _table([_face(name) for name in ("spleen-8x16.psfu.gz",) + VGA_FACES])
    return broadway_face.table(base)
