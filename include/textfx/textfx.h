// SPDX-License-Identifier: Zlib
#ifndef TEXTFX_TEXTFX_H
#define TEXTFX_TEXTFX_H

/* textfx: bitmap text in ten styles, drawn into any 8-bit indexed picture.
 *
 *   int error;
 *   tfx_font* font = tfx_font_load(bytes, size, &error);   (or tfx_font_builtin("vga"))
 *   if (!font) { fprintf(stderr, "%s\n", tfx_error_text(error)); ... }
 *   tfx_box box = tfx_measure(font, TFX_SHADOWED, "¡Hola!", 7);
 *   ... make a canvas of box.width x box.height ...
 *   tfx_draw(pixels, width, height, width, -box.x, -box.y, font, TFX_SHADOWED,
 *            "¡Hola!", 7, 24);
 *   tfx_font_free(font);
 *
 * Pixels are palette indices, one byte each; what the indices look like is
 * the caller's palette. A style writes only the pixels its glyphs light (and
 * their shadows), so the picture shows around the letters.
 *
 * The pen (x, y) is the top-left corner of the first character's cell, on
 * the line's top row. Each character starts one advance further right: its
 * glyph's own (the cell's width in a font of fixed cells, such as PSF),
 * twice that in the quadruple styles. A glyph's bitmap lies where the font
 * says from the pen (BDF's BBX and DWIDTH, PCF's metrics), and may reach
 * left of it, past its advance, above or below the line. "\n" starts a new
 * line one line height down: the font's height, twice that in the quadruple
 * styles, back at the pen's x.
 *
 * Colours: a lit pixel r rows below the line's top and k columns right of
 * its character's pen gets (colour - r - k) mod 256, except in TFX_FLAT,
 * where it gets colour itself. Shadows are index 0, one pixel right of and
 * one below their pixel.
 *
 * Text is UTF-8. A code point maps to a glyph through the font's Unicode
 * table; a font without one maps as codepage 437. A character the font lacks
 * draws the font's U+FFFD glyph where it has one, else its "?". Each maximal
 * invalid subsequence of bytes counts as one U+FFFD.
 *
 * Threads: fonts are read-only once made; calls with different pixel buffers
 * may run at once. Nothing is kept between calls.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tfx_font tfx_font;

typedef enum tfx_style {
  TFX_QUAD,        /* every font pixel as a 2x2 block */
  TFX_DOTTED_QUAD, /* the quadruple grid, only each block's top-left pixel */
  TFX_SHADOWED,    /* normal size with a shadow */
  TFX_ITALIC,      /* glyph row r drawn r columns left; shadow */
  TFX_BOLD,        /* every lit pixel also one row below itself; no shadow */
  TFX_FLAT,        /* one colour, no shadow */
  TFX_MIRRORED     /* each glyph reversed left to right; shadow */
} tfx_style;

/* A box in pixels, relative to the pen: x, y its top-left corner. */
typedef struct tfx_box {
  int x, y, width, height;
} tfx_box;

/* Error codes of tfx_font_load; 0 is success. */
enum {
  TFX_OK = 0,
  TFX_ERROR_ARGUMENT = 1,    /* a null pointer or a size of 0 */
  TFX_ERROR_FORMAT = 2,      /* no format this library reads */
  TFX_ERROR_TRUNCATED = 3,   /* the file ends before its own structures do */
  TFX_ERROR_MALFORMED = 4,   /* a structure of the file contradicts itself */
  TFX_ERROR_CELL_SIZE = 5,   /* glyphs, advances or lines over 512 pixels, or empty */
  TFX_ERROR_ENCODING = 6,    /* a PCF/BDF registry other than ISO10646 or ISO8859-1 */
  TFX_ERROR_MEMORY = 7,      /* malloc failed */
  TFX_ERROR_TOO_LARGE = 8    /* the font would take more than TFX_FONT_MAX_BYTES */
};

/* The most memory one loaded font may take, in bytes (64 MiB): far above
 * any real bitmap font's, and low enough that a hostile file's counts
 * cannot make a load take the machine's memory. */
#define TFX_FONT_MAX_BYTES ((size_t)64 << 20)

/* Makes a font from the bytes of a font file, told by its content: PSF1,
 * PSF2, BDF 2.1, PCF, a raw table of 256 x N bytes (N = 1..32, 8 x N cells),
 * or a table of 256 x N bytes after an 18-byte header. Glyphs may be up to
 * 512 x 512 pixels; a file that says more is refused. bytes are only read,
 * and not kept. Returns a font owned by the caller (tfx_font_free), or NULL
 * with *error set (error may be NULL). Never reads outside bytes[0..size). */
tfx_font* tfx_font_load(const void* bytes, size_t size, int* error);

/* The demo's two fonts, "vga" and "broadway" (8 x 16, codepage 437). NULL
 * for any other name or when memory runs out. Free with tfx_font_free. */
tfx_font* tfx_font_builtin(const char* name);

/* Releases a font; NULL is ignored. */
void tfx_font_free(tfx_font* font);

/* The font's widest advance and its line height in pixels, 1 to 512 each:
 * a font of fixed cells' cell. */
int tfx_font_width(const tfx_font* font);
int tfx_font_height(const tfx_font* font);

/* A one-line English text for an error code; never NULL. */
const char* tfx_error_text(int error);

/* The tight box of every pixel tfx_draw would write for the same font, style
 * and text, relative to the pen, shadows and slant included, whatever the
 * picture (x is negative where the slant reaches left of the pen). A text
 * that lights nothing,
 * a null font or text, or a value that is no tfx_style gives all four 0.
 * Sizes beyond an int's range are cut to it. Reads no pixels. */
tfx_box tfx_measure(const tfx_font* font, tfx_style style, const char* utf8, size_t length);

/* Draws length bytes of UTF-8 text with the pen at (x, y) into pixels, a
 * picture of width x height bytes whose rows start stride bytes apart
 * (|stride| >= width; negative for a bottom-up picture, with pixels at the
 * top row). Writes only inside width x height, whatever x, y or the text, and
 * reads no pixel. A null buffer, font or text, a non-positive size, a stride
 * shorter than width, one so long that (height - 1) strides pass
 * PTRDIFF_MAX, or a value that is no tfx_style draws nothing. */
void tfx_draw(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
              const tfx_font* font, tfx_style style, const char* utf8, size_t length,
              uint8_t colour);

#ifdef __cplusplus
}
#endif

#endif
