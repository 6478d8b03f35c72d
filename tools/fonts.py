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
    """4096 bytes in codepage-437 order: each code's glyph from the first face
    that has its character (or a look-alike), else a blank cell."""
    table = bytearray()
    for code in range(256):
        character = psf.cp437_character(code)
        glyph = None
        for face in faces:
            glyph = face.glyph_for(character)
            if glyph is None and character in LOOK_ALIKES:
                glyph = face.glyph_for(LOOK_ALIKES[character])
            if glyph is not None:
                break
        table += bytes(glyph if glyph is not None else [0] * 16)
    return bytes(table)


def _face(name):
    face = psf.read_psf(os.path.join(FONTS, name))
    assert face.width == 8 and face.height == 16, name
    return face


def font_vga():
    faces = [_face("Uni2-VGA16.psf.gz"), _face("FullGreek-VGA16.psf.gz")]
    table = _table(faces)
    assert len(VGA_HEADER) == 18 and len(table) == 4096
    return VGA_HEADER + table


def broadway():
    # Spleen lacks most of the PC's symbols and box drawing; those come from
    # the VGA faces, untouched.
    base = _table([_face("spleen-8x16.psfu.gz"), _face("Uni2-VGA16.psf.gz"),
                   _face("FullGreek-VGA16.psf.gz")])
    return broadway_face.table(base)
