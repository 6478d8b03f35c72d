# SPDX-License-Identifier: Zlib
"""textfx: bitmap text in the textfx demo's ten styles, from Python.

    import textfx
    textfx.render("Hola", style="shadowed").save("hola.png")   # a Pillow image
    data = textfx.png("Hola", style="centred-italic", font="broadway", scale=2)

A thin layer over the C library libtextfx (through ctypes, so nothing is
compiled here): the picture is the one textfx-render makes, the PNG bytes
are the ones it writes for the same settings, and the options have its
long options' names. Errors raise textfx.Error with the library's words.
"""

import ctypes
import io
import os

from . import _library

__all__ = ["Error", "Font", "STYLES", "png", "render", "version"]

version = _library.VERSION
__version__ = version


class Error(Exception):
    """A font, setting or picture the library refuses; its text is the
    library's (tfx_error_text)."""


_lib = _library.load()


class _Picture(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("font", ctypes.c_void_p),
        ("style", ctypes.c_int),
        ("colour", ctypes.c_int),
        ("align", ctypes.c_int),
        ("wrap_width", ctypes.c_uint32),
        ("margin", ctypes.c_uint32),
        ("scale", ctypes.c_uint32),
        ("background", ctypes.c_int),
        ("backdrop", ctypes.c_void_p),
        ("backdrop_width", ctypes.c_uint32),
        ("backdrop_height", ctypes.c_uint32),
        ("palette", ctypes.c_void_p),
    ]


def _declare(name, result, *arguments):
    function = getattr(_lib, name)
    function.restype = result
    function.argtypes = arguments
    return function


_font_load = _declare("tfx_font_load", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                      ctypes.POINTER(ctypes.c_int))
_font_builtin = _declare("tfx_font_builtin", ctypes.c_void_p, ctypes.c_char_p)
_font_free = _declare("tfx_font_free", None, ctypes.c_void_p)
_font_width = _declare("tfx_font_width", ctypes.c_int, ctypes.c_void_p)
_font_height = _declare("tfx_font_height", ctypes.c_int, ctypes.c_void_p)
_error_text = _declare("tfx_error_text", ctypes.c_char_p, ctypes.c_int)
_palette_builtin = _declare("tfx_palette_builtin", ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p)
_palette_load = _declare("tfx_palette_load", ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p)
_style_count = _declare("tfx_picture_style_count", ctypes.c_int)
_style_name = _declare("tfx_picture_style_name", ctypes.c_char_p, ctypes.c_int)
_defaults = _declare("tfx_picture_defaults", ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(_Picture))
_render_png = _declare("tfx_render_png", ctypes.c_int, ctypes.POINTER(_Picture), ctypes.c_char_p, ctypes.c_size_t,
                       ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t))
_free = ctypes.CDLL(None).free
_free.argtypes = [ctypes.c_void_p]
_free.restype = None

STYLES = tuple(_style_name(n).decode() for n in range(_style_count()))
_ALIGNS = {"left": 0, "centre": 1, "center": 1, "right": 2}


def _number(option, value, low, high):
    """value, an int from low to high, or the command's refusal."""
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise Error(f"--{option} takes a whole number from {low} to {high}, not '{value}'")
    return value


def _raise(code, what=""):
    text = _error_text(code).decode()
    raise Error(f"{what}: {text}" if what else text)


class Font:
    """A font the library reads: a path to a font file (PSF, BDF, PCF, raw
    or VGA table, gzip'd or not), its bytes, or the name of a built-in one,
    "vga" or "broadway"."""

    def __init__(self, source="vga"):
        self._handle = None
        if isinstance(source, str) and source in ("vga", "broadway"):
            self._handle = _font_builtin(source.encode())
            if not self._handle:
                raise Error(_error_text(7).decode())
            self.name = source
            return
        if isinstance(source, (bytes, bytearray, memoryview)):
            data, self.name = bytes(source), "<bytes>"
        else:
            path = os.fspath(source)
            try:
                with open(path, "rb") as file:
                    data = file.read()
            except OSError as error:
                raise Error(f"{path}: {error.strerror}") from None
            self.name = path
        code = ctypes.c_int(0)
        self._handle = _font_load(data, len(data), ctypes.byref(code))
        if not self._handle:
            _raise(code.value, self.name)

    @property
    def width(self):
        """The cell's width in pixels."""
        return _font_width(self._handle)

    @property
    def height(self):
        """The cell's height in pixels."""
        return _font_height(self._handle)

    def __del__(self):
        if getattr(self, "_handle", None):
            _font_free(self._handle)
            self._handle = None

    def __repr__(self):
        return f"textfx.Font({self.name!r})"


def _palette(palette):
    """768 bytes of 8-bit red, green, blue for a palette's name ("demo",
    "vga"), its file's bytes or its path."""
    rgb = ctypes.create_string_buffer(768)
    if isinstance(palette, str) and _palette_builtin(palette.encode(), rgb):
        return rgb
    if isinstance(palette, (bytes, bytearray, memoryview)):
        data = bytes(palette)
    else:
        path = os.fspath(palette)
        try:
            with open(path, "rb") as file:
                data = file.read()
        except OSError as error:
            raise Error(f"{path}: {error.strerror}") from None
    if not _palette_load(data, len(data), rgb):
        raise Error(f"palette: {len(data)} bytes, where a palette has 768 of 0 to 63")
    return rgb


def png(text, style="shadowed", font=None, colour=None, color=None, palette=None, background=None,
        backdrop=None, align=None, width=0, scale=1, margin=0):
    """The PNG file textfx-render -E png writes for the text with these
    settings, as bytes. The keywords are its long options: style (a name
    of STYLES), font (a Font, or what Font takes), colour 0-255 (default:
    the style's), palette, background (an index 0-255; default
    transparent), backdrop (a Pillow image in mode P, or (indices, width,
    height)), align ("left", "centre", "right"; default: the style's),
    width (wrap at so many pixels), scale (1-64), margin (pixels)."""
    picture = _Picture()
    if _defaults(str(style).encode(), ctypes.byref(picture)) != 0:
        raise Error(f"no style '{style}' (one of {', '.join(STYLES)})")
    if font is not None and not isinstance(font, Font):
        font = Font(font)
    keep = [font]
    picture.font = font._handle if font is not None else None
    colour = colour if colour is not None else color
    if colour is not None:
        picture.colour = _number("colour", colour, 0, 255)
    if align is not None:
        if align not in _ALIGNS:
            raise Error(f"align takes left, centre or right, not '{align}'")
        picture.align = _ALIGNS[align]
    if background is not None:
        picture.background = _number("background", background, 0, 255)
    picture.wrap_width = _number("width", width, 1, 1 << 24) if width else 0
    picture.scale = _number("scale", scale, 1, 64)
    picture.margin = _number("margin", margin, 0, 1 << 16)
    if palette is not None:
        rgb = _palette(palette)
        keep.append(rgb)
        picture.palette = ctypes.cast(rgb, ctypes.c_void_p)
    if backdrop is not None:
        if hasattr(backdrop, "mode"):
            if backdrop.mode != "P":
                raise Error(f"a backdrop is a picture of palette indices (mode P), not mode {backdrop.mode}")
            indices, w, h = backdrop.tobytes(), backdrop.width, backdrop.height
        else:
            indices, w, h = backdrop
            indices = bytes(indices)
        if w * h == 0 or len(indices) < w * h:
            raise Error(f"a backdrop of {w}x{h} needs {w * h} indices, not {len(indices)}")
        buffer = ctypes.create_string_buffer(indices, len(indices))
        keep.append(buffer)
        picture.backdrop = ctypes.cast(buffer, ctypes.c_void_p)
        picture.backdrop_width, picture.backdrop_height = w, h
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    out = ctypes.c_void_p()
    size = ctypes.c_size_t()
    try:
        code = _render_png(ctypes.byref(picture), data, len(data), ctypes.byref(out), ctypes.byref(size))
    except ctypes.ArgumentError as error:
        raise Error(str(error)) from None
    if code != 0:
        _raise(code)
    try:
        return ctypes.string_at(out, size.value)
    finally:
        _free(out)
        del keep


class Picture:
    """What render gives where Pillow is missing: the PNG file's bytes,
    with its size, and save(path)."""

    def __init__(self, data):
        self.png = data
        self.width = int.from_bytes(data[16:20], "big")
        self.height = int.from_bytes(data[20:24], "big")

    def save(self, path):
        with open(path, "wb") as file:
            file.write(self.png)


def render(text, mode="P", **settings):
    """The picture of the text, with png's keywords: a Pillow image in mode
    P (the palette indices, the palette, the transparent index) or, with
    mode="RGBA", in colour; a Picture holding the PNG bytes where Pillow is
    not installed."""
    data = png(text, **settings)
    try:
        from PIL import Image
    except ImportError:
        return Picture(data)
    image = Image.open(io.BytesIO(data))
    image.load()
    return image.convert("RGBA") if mode == "RGBA" else image
