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
 * The pen (x, y) is the top-left corner of the first character's cell; each
 * character starts one advance further right: the font's width, twice that
 * in the quadruple styles. "\n" starts a new line one line height down: the
 * font's height, twice that in the quadruple styles, back at the pen's x.
 *
 * Colours: a lit pixel in glyph row r, column k (from the cell's top left)
 * gets (colour - r - k) mod 256, except in TFX_FLAT, where it gets colour
 * itself. Shadows are index 0, one pixel right of and one below their pixel.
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
  TFX_ERROR_CELL_SIZE = 5,   /* cells wider or taller than 32 pixels, or empty */
  TFX_ERROR_ENCODING = 6,    /* a PCF/BDF registry other than ISO10646 or ISO8859-1 */
  TFX_ERROR_MEMORY = 7       /* malloc failed */
};

/* Makes a font from the bytes of a font file, told by its content: PSF1,
 * PSF2, BDF 2.1, PCF, a raw table of 256 x N bytes (N = 1..32, 8 x N cells),
 * or a table of 256 x N bytes after an 18-byte header. bytes are only read,
 * and not kept. Returns a font owned by the caller (tfx_font_free), or NULL
 * with *error set (error may be NULL). Never reads outside bytes[0..size). */
tfx_font* tfx_font_load(const void* bytes, size_t size, int* error);

/* The demo's two fonts, "vga" and "broadway" (8 x 16, codepage 437). NULL
 * for any other name or when memory runs out. Free with tfx_font_free. */
tfx_font* tfx_font_builtin(const char* name);

/* Releases a font; NULL is ignored. */
void tfx_font_free(tfx_font* font);

/* The cell's size in pixels, 1 to 32 each. */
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
 * shorter than width or a value that is no tfx_style draws nothing. */
void tfx_draw(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
              const tfx_font* font, tfx_style style, const char* utf8, size_t length,
              uint8_t colour);

/* Animations. A frame is a pure function of the settings and its number:
 * nothing is kept between calls, so frames may be drawn in any order, on
 * any thread, and frame n is the same picture however it was reached.
 *
 * TFX_CYCLE rotates the colours of a range through the text each frame,
 * as a VGA program rotates its palette: a write of an index i in
 * first..last becomes first + (i - first + n * step) mod (last - first +
 * 1) in frame n, so with step 1 the ramp of the gradient styles flows down
 * and to the right through the letters. Index 0, the shadows', never
 * moves. Writes outside the range keep their index, so the frame is exact
 * in any indexed picture whatever its palette.
 *
 * TFX_TYPEWRITER shows the first n / frames_per_character characters of
 * the text in frame n (none in frame 0), and a cursor, one character of
 * the font drawn in the style, in the next character's place (on the next
 * line after a line break); once every character shows, the cursor stands
 * after the last one, shown for blink
 * frames and hidden for as many (always shown when blink is 0). A
 * character is a glyph the text draws; line breaks do not count. A caller
 * that draws one text as several pieces (the lines of a layout) gives each
 * piece the characters of the pieces before it, and says that more follow
 * on all but the last, so that the typing runs through them in order with
 * one cursor.
 *
 * TFX_WAVE moves every lit pixel down by amplitude * sin(2 pi (c /
 * wavelength - n / period)) pixels, rounded down, where c is the picture
 * column of the pixel (per_glyph 0) or of its glyph's cell (per_glyph
 * non-zero, each glyph moving whole), so that the wave runs right and
 * repeats every period frames. The sine is a table of integers: the same
 * pixels on every machine. Pixels moved out of the picture are dropped.
 *
 * A field 0 takes its default: the range of TFX_CYCLE is the indices the
 * style's gradient writes for the colour (colour - width - height + 2 up to
 * colour, from 1 at the lowest), step 1, frames_per_character 1, amplitude a
 * quarter of the font's height (at least 1; twice that in the quadruple
 * styles), wavelength eight characters' advances, period 20 frames.
 */
typedef enum tfx_motion {
  TFX_CYCLE,      /* palette cycling */
  TFX_TYPEWRITER, /* the characters one by one */
  TFX_WAVE        /* pixel columns or glyphs on a running sine */
} tfx_motion;

typedef struct tfx_animation {
  tfx_motion motion;
  /* TFX_CYCLE: the range (1 <= first <= last <= 255, or both 0) and the
   * places it moves a frame (negative the other way). */
  uint8_t first, last;
  int step;
  /* TFX_TYPEWRITER */
  uint32_t frames_per_character;
  const char* cursor;          /* UTF-8, its first character drawn; NULL for none */
  size_t cursor_length;
  uint32_t blink;              /* frames, once all is typed; 0 for a steady cursor */
  uint64_t characters_before;  /* characters of earlier pieces of the same text */
  int more_follows;            /* non-zero: a later piece continues the text */
  /* TFX_WAVE: in pixels, and frames; per_glyph as above. */
  int amplitude, wavelength, period, per_glyph;
} tfx_animation;

/* Draws frame n of the animation of the text as tfx_draw draws the text,
 * with the same contract (writes only inside the picture, reads no pixel,
 * draws nothing for bad arguments). A null animation draws as tfx_draw, and
 * so does a motion that is no tfx_motion. Returns the characters of the
 * text (each glyph it draws or would draw), for the next piece's
 * characters_before; 0 when it draws nothing for bad arguments. */
size_t tfx_draw_frame(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
                      const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                      uint8_t colour, const tfx_animation* animation, uint32_t n);

/* The frames after which the animation's frames come round again: the
 * cycle's range size over the greatest common divisor of it and the step,
 * the wave's period; 0 for the typewriter, which ends, and for a null
 * animation or a motion that is no tfx_motion. colour is the one drawn
 * with (the default cycle's range depends on it). */
uint32_t tfx_animation_period(const tfx_font* font, tfx_style style, uint8_t colour,
                              const tfx_animation* animation);

/* The characters of the text as the typewriter counts them: the glyphs it
 * draws, line breaks not counted. 0 for a null font or text. */
size_t tfx_count_characters(const tfx_font* font, const char* utf8, size_t length);

/* A box, relative to the pen, that holds every pixel any frame of the
 * animation writes: tfx_measure's box, together with the cursor in every
 * place it stands for TFX_TYPEWRITER, and amplitude rows above and below
 * for TFX_WAVE. As tfx_measure for a null animation. */
tfx_box tfx_measure_frames(const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                           const tfx_animation* animation);

#ifdef __cplusplus
}
#endif

#endif
