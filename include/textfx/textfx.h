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
 * Or in colours of your own, into RGBA pixels (4 bytes each):
 *
 *   tfx_rgba stops[2];
 *   tfx_colour_list_parse("gold,orangered", 14, stops, 2, NULL, NULL);
 *   tfx_paint paint = {0};
 *   paint.fill = TFX_FILL_GRADIENT;
 *   paint.stops = stops;
 *   paint.stop_count = 2;
 *   tfx_colour_parse("navy", 4, &paint.outline);
 *   paint.outline_width = 1;   (the box grows by 1 on every side)
 *   tfx_draw_rgba(rgba, width, height, 4 * width, 1 - box.x, 1 - box.y, font,
 *                 TFX_SHADOWED, "¡Hola!", 7, &paint);
 *
 * tfx_draw's pixels are palette indices, one byte each; what the indices look like is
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
 * Colours: a lit pixel t rows below the line's top and c columns right of
 * its character's pen gets (colour - 16t/H - 8c/A) mod 256 for the font's
 * height H and the glyph's advance A, each quotient rounded toward zero (an
 * 8 x 16 font: colour - t - c), so that every font runs through the same
 * ramp of 23 indices; in TFX_FLAT it gets colour itself. Shadows are index
 * 0, one pixel right of and one below their pixel.
 *
 * Pictures of RGBA pixels take the same styles in colours given as such
 * (tfx_draw_rgba): a palette's ramp, one colour, a gradient, a rainbow, an
 * outline; tfx_colour_parse reads colours as people write them.
 *
 * Text is UTF-8. A code point maps to a glyph through the font's Unicode
 * table; a font without one maps as codepage 437. A character the font lacks
 * draws the font's U+FFFD glyph where it has one, else its "?"
 * (tfx_font_missing says which they were). Each maximal invalid subsequence
 * of bytes counts as one U+FFFD. "\t" moves the pen to the next multiple
 * of eight spaces' advance from the line's start. A combining mark (U+0301
 * ...) after a character is drawn over it where the font has the mark, and
 * left out where it has not; a letter and its marks that the font's table
 * maps to one glyph draw that glyph.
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
  TFX_ERROR_ENCODING = 6,    /* a PCF/BDF character set not mapped to Unicode */
  TFX_ERROR_MEMORY = 7,      /* malloc failed */
  TFX_ERROR_NO_GZIP = 8,     /* gzip'd bytes, and the library was built without gzip */
  TFX_ERROR_GZIP = 9,        /* gzip'd bytes that are damaged or cut short */
  TFX_ERROR_TOO_LARGE = 10,  /* the font, or its gzip'd bytes unpacked, past TFX_FONT_MAX_BYTES */
  TFX_ERROR_PICTURE_TOO_LARGE = 11, /* a picture of more than 2^30 pixels */
  TFX_ERROR_NO_FREETYPE = 12, /* a font only FreeType reads, in a build without it */
  TFX_ERROR_SIZE = 13         /* no strike of that size in a font of bitmaps alone */
};

/* The most memory one loaded font may take, in bytes (64 MiB): far above
 * any real bitmap font's, and low enough that a hostile file's counts
 * cannot make a load take the machine's memory. */
#define TFX_FONT_MAX_BYTES ((size_t)64 << 20)

/* Makes a font from the bytes of a font file, told by its content: PSF1,
 * PSF2, BDF 2.1, PCF, a raw table of 256 x N bytes (N = 1..32, 8 x N cells),
 * or a table of 256 x N bytes after an 18-byte header; any of them gzip'd
 * (Debian's .psf.gz and .pcf.gz, unpacked to at most 64 MiB) where the
 * library was built with gzip. Glyphs may be up to 512 x 512 pixels; a file
 * that says more is refused. bytes are only read,
 * and not kept. Returns a font owned by the caller (tfx_font_free), or NULL
 * with *error set (error may be NULL). Never reads outside bytes[0..size). */
tfx_font* tfx_font_load(const void* bytes, size_t size, int* error);

/* As tfx_font_load, and also every font FreeType reads (TrueType,
 * OpenType, OTB, Windows FON and FNT, WOFF) where the library was built
 * with FreeType (else TFX_ERROR_NO_FREETYPE for those): rendered at load,
 * every character of the font's Unicode map, monochrome and hinted for
 * monochrome, at pixels pixels to the em (1 to 256; 0: a font of bitmaps'
 * first strike, else 16). Where the font has a bitmap strike of that size
 * its own bitmaps are used; a font of bitmaps alone without one is refused
 * with TFX_ERROR_SIZE (tfx_font_sizes lists what it has). The formats
 * tfx_font_load reads have one size, and take no notice of pixels. */
tfx_font* tfx_font_load_sized(const void* bytes, size_t size, int pixels, int* error);

/* The sizes in pixels of the bitmap strikes of a font FreeType reads, as
 * tfx_font_load_sized takes them: up to capacity of them into sizes (which
 * may be NULL with capacity 0), each once. Returns how many the font has;
 * 0 for a font without strikes (a scalable one), one FreeType cannot
 * read, or a build without FreeType. */
int tfx_font_sizes(const void* bytes, size_t size, int* sizes, int capacity);

/* The characters of length bytes of UTF-8 text that the font has no glyph
 * for (tfx_draw draws them as its replacement glyph, or leaves them out
 * where they are combining marks), each once, in the order they first
 * come: up to capacity of them into codes. Returns how many it stored; at
 * capacity there may be more. Line breaks and tabs are never missing. */
size_t tfx_font_missing(const tfx_font* font, const char* utf8, size_t length, uint32_t* codes, size_t capacity);

/* 1 where the library was built with FreeType, else 0. */
int tfx_have_freetype(void);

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

/* One character of a line as tfx_measure and tfx_draw place it: offset, the
 * byte of the text where it starts; pen, the column its cell starts at,
 * from the line's pen; box, the pixels it writes, from its own cell's
 * start (width 0 where it writes none); advance, how far it moves the pen. */
typedef struct tfx_character {
  size_t offset;
  int64_t pen;
  tfx_box box;
  int advance;
} tfx_character;

/* Measures the text's first line (up to its first "\n" or its end) one
 * character at a time, for a caller that lays text out itself (breaking
 * lines at a width, say): calls each(context, character) for each, in
 * order, until it returns 0. tfx_measure of a prefix is the union of its
 * characters' boxes, each moved right by its pen. Each glyph is measured
 * once a call, however often the text repeats it. Returns the offset of
 * the character that each refused, else of the "\n" or the end. A null
 * font, text or each, or a value that is no tfx_style, walks nothing and
 * returns 0. */
size_t tfx_measure_characters(const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                              int (*each)(void* context, const tfx_character* character), void* context);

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

/* A colour, or an RGBA pixel: red, green, blue and alpha, 0 to 255 each
 * (alpha 255 opaque, 0 transparent), in that order in memory. */
typedef struct tfx_rgba {
  uint8_t r, g, b, a;
} tfx_rgba;

/* Reads one colour as CSS writes it, length bytes of text (no terminator
 * needed): one of CSS's 148 colour names, any case ("red",
 * "RebeccaPurple", "transparent"), "#rgb", "#rrggbb", "#rgba", "#rrggbbaa"
 * (hexadecimal digits, any case), or "r,g,b" (three whole numbers 0 to
 * 255, separated by commas or spaces). Alpha is 255 unless the text gives
 * it.
 * Returns 1 and sets *colour, or 0 and leaves it for anything else. */
int tfx_colour_parse(const char* text, size_t length, tfx_rgba* colour);

/* The most colours tfx_colour_list_parse reads: a gradient's stops. */
#define TFX_MOST_STOPS 16

/* Reads a list of colours separated by commas or spaces ("red,yellow",
 * "#f00 #ff0 #0f0"; three numbers in a row are one colour, so
 * "255,0,0,0,0,255" is red then blue) into colours, up to capacity. Returns
 * how many; -1 when an item is no colour, with *bad (when not NULL) set to
 * its offset and *bad_length to its length; -2 when there are more than
 * capacity (*bad at the first one left over). An empty list gives 0. */
int tfx_colour_list_parse(const char* text, size_t length, tfx_rgba* colours, int capacity, size_t* bad,
                          size_t* bad_length);

/* The colour of a full-saturation rainbow position / period of the way
 * round from red (through yellow, green, cyan, blue, magenta and back);
 * positions wrap, any integer counts. A period of 0 gives red. Opaque. */
tfx_rgba tfx_hue(int64_t position, uint32_t period);

/* The colour position / span of the way along count stops, each component
 * (alpha too) mixed linearly between the two stops around it, evenly
 * spaced; positions before 0 and after span give the end stops. count 1
 * (or span 0) gives stops[0]; count 0 or NULL stops transparent black. */
tfx_rgba tfx_gradient(const tfx_rgba* stops, int count, int64_t position, uint32_t span);

/* The built-in palettes by name: "demo" (the demo's tex.pal, an orange
 * ramp at 1 to 33) and "vga" (the table the PC's BIOS loads: 16 EGA
 * colours, 16 greys, a colour wheel). Fills rgb with 256 entries of 8-bit
 * red, green and blue, each 6-bit DAC value c widened as the DAC shows it,
 * (c << 2) | (c >> 4). Returns 1, or 0 (rgb untouched) for another name. */
int tfx_palette_builtin(const char* name, uint8_t rgb[768]);

/* A palette file, 768 bytes of 6-bit red, green and blue (0 to 63), entry
 * 0 first, widened as above into rgb. Returns 1, or 0 (rgb untouched) for
 * another size, a byte above 63 or a null pointer. */
int tfx_palette_load(const void* bytes, size_t size, uint8_t rgb[768]);

/* How tfx_draw_rgba colours the lit pixels. */
typedef enum tfx_fill {
  TFX_FILL_PALETTE,  /* tfx_draw's indices, through palette: the demo's look */
  TFX_FILL_SOLID,    /* every lit pixel in solid */
  TFX_FILL_GRADIENT, /* down the glyphs, from their top lit row to their bottom one */
  TFX_FILL_RAINBOW   /* hue by x + y, diagonally across the text */
} tfx_fill;

/* The widest outline, in pixels. */
#define TFX_MOST_OUTLINE 8

/* A description of the colours; a zero-filled one is tfx_draw's look in the
 * demo's palette at index 0 (set colour). Nothing is kept after a call. */
typedef struct tfx_paint {
  tfx_fill fill;
  /* TFX_FILL_PALETTE: 768 bytes of 8-bit red, green, blue (NULL: "demo")
   * and the base index, as tfx_draw's colour. */
  const uint8_t* palette;
  uint8_t colour;
  /* TFX_FILL_SOLID. */
  tfx_rgba solid;
  /* TFX_FILL_GRADIENT: 1 to TFX_MOST_STOPS stops, evenly down the glyphs:
   * the first on the first glyph row (from the line's top) that the text
   * of this call lights, the last on the last one, each glyph row in one
   * colour (in TFX_BOLD, whose rows also draw one row down, the pixels
   * below a row keep its colour). */
  const tfx_rgba* stops;
  int stop_count;
  /* TFX_FILL_RAINBOW: tfx_hue(x + y + rainbow_offset, rainbow_period) for
   * the pixel at column x, row y of the picture; a period of 0 is the
   * width plus the height of this text's tfx_measure box, once round. */
  uint32_t rainbow_period;
  int64_t rainbow_offset;
  /* The shadows' colour: NULL for palette entry 0 with TFX_FILL_PALETTE,
   * opaque black otherwise; one of alpha 0 leaves the shadows undrawn. */
  const tfx_rgba* shadow;
  /* Around every lit pixel, out to outline_width pixels (0 none, at most
   * TFX_MOST_OUTLINE; rounded: dx^2 + dy^2 <= w^2 + w, so 1 is the eight
   * neighbours), drawn before the text, shadows and all, so that they lie
   * over it; the drawing reaches outline_width pixels past tfx_measure's
   * box on every side. */
  tfx_rgba outline;
  int outline_width;
} tfx_paint;

/* Draws like tfx_draw into pixels, a picture of width x height RGBA pixels
 * (4 bytes each, as tfx_rgba) whose rows start stride bytes apart
 * (|stride| >= 4 * width; negative for a bottom-up picture), in the colours
 * paint describes. Every write replaces the pixel, alpha too; later writes
 * win as in tfx_draw, so with TFX_FILL_PALETTE the picture is tfx_draw's
 * indices through the palette. Writes only inside width x height and reads
 * no pixel. Returns 1, or 0 with nothing drawn for what tfx_draw refuses,
 * a null paint, a fill that is none of the above, no stops for a gradient,
 * more than TFX_MOST_STOPS, or an outline width outside 0 to
 * TFX_MOST_OUTLINE. */
int tfx_draw_rgba(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y, const tfx_font* font,
                  tfx_style style, const char* utf8, size_t length, const tfx_paint* paint);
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
 * TFX_RAINBOW gives every write but a shadow's the index first + (x + y -
 * n * step) mod (last - first + 1) for its picture column x and row y: with
 * entries first..last holding tfx_hue(i - first, last - first + 1) (as
 * tfx_rainbow_palette fills them), the rainbow of TFX_FILL_RAINBOW, exact in
 * an indexed picture, moving step pixels down its diagonal a frame. Its
 * defaults: the range TFX_RAINBOW_FIRST to TFX_RAINBOW_LAST (48 hues),
 * step 2.
 *
 * A field 0 takes its default: the range of TFX_CYCLE is the 23 indices
 * the gradient steps through below the colour (colour - 22 up to colour,
 * from 1 at the lowest; none for colour 0), step 1, frames_per_character 1, amplitude a
 * quarter of the font's height (at least 1; twice that in the quadruple
 * styles), wavelength eight characters' advances, period 20 frames.
 */
#define TFX_RAINBOW_FIRST 208
#define TFX_RAINBOW_LAST 255

typedef enum tfx_motion {
  TFX_CYCLE,      /* palette cycling */
  TFX_TYPEWRITER, /* the characters one by one */
  TFX_WAVE,       /* pixel columns or glyphs on a running sine */
  TFX_RAINBOW     /* the hues running across the text */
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

/* The same frame in RGBA, as tfx_draw_rgba draws the still text with
 * paint (its contract, and its return). The cycle turns the palette fill's
 * indices as tfx_draw_frame does (no other fill has any); TFX_RAINBOW makes
 * the fill TFX_FILL_RAINBOW with a period of its range's size, moving as
 * above; the typewriter and the wave move the outline and the shadows with
 * the letters. Sets *characters (when not NULL) as tfx_draw_frame returns
 * them. */
int tfx_draw_frame_rgba(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
                        const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                        const tfx_paint* paint, const tfx_animation* animation, uint32_t n, size_t* characters);

/* Fills entries first..last of rgb (256 entries of 8-bit red, green,
 * blue) with tfx_hue(i - first, last - first + 1), TFX_RAINBOW's hues; 0 for
 * both takes its default range. Nothing for a range out of order. */
void tfx_rainbow_palette(uint8_t rgb[768], uint8_t first, uint8_t last);

/* The frames after which the animation's frames come round again: the
 * cycle's (and the rainbow's) range size over the greatest common divisor
 * of it and the step, the wave's period; 0 for the typewriter, which ends, and for a null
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

/* textfx-render's picture of a text, for programs that want the command's
 * PNG file without running it: the text's lines one line height apart,
 * wrapped and aligned, on a canvas of exactly the pixels they light plus a
 * margin, over a background, enlarged by a whole factor, written as an
 * indexed PNG file: the same bytes as textfx-render -E png with the same
 * settings. */
typedef enum tfx_align { TFX_ALIGN_LEFT, TFX_ALIGN_CENTRE, TFX_ALIGN_RIGHT } tfx_align;

typedef struct tfx_picture {
  /* sizeof(tfx_picture) as the caller was built; fields added to the end
   * in later versions keep their defaults for an older caller. */
  size_t size;
  const tfx_font* font;      /* NULL for the built-in "vga" */
  tfx_style style;
  int colour;                /* 0 to 255 */
  int align;                 /* a tfx_align */
  uint32_t wrap_width;       /* in pixels before scaling; 0 for no wrapping */
  uint32_t margin;           /* in pixels before scaling, on every side */
  uint32_t scale;            /* 1 to 64 */
  int background;            /* -1 transparent, else the index 0 to 255 */
  /* A picture of backdrop_width x backdrop_height indices laid under the
   * text from the canvas's top-left corner and repeated, or NULL. */
  const uint8_t* backdrop;
  uint32_t backdrop_width, backdrop_height;
  const uint8_t* palette;    /* 768 bytes, 256 times red, green, blue; NULL for the demo's */
} tfx_picture;

/* The number of textfx-render's named styles, and the name of style n of
 * them (0 <= n < tfx_picture_style_count(), in the order of the demo's
 * sample page: "quad" ... "mirrored"); NULL past the end. */
int tfx_picture_style_count(void);
const char* tfx_picture_style_name(int n);

/* Fills picture with textfx-render's defaults for the style named as its
 * -s takes it ("shadowed", "centred-italic" ...): that style, its
 * alignment and its colour on the demo's page, the built-in "vga" font, no
 * wrapping, no margin, scale 1, a transparent background, no backdrop, the
 * demo's palette; size set to sizeof(tfx_picture). Returns TFX_OK, or
 * TFX_ERROR_ARGUMENT (picture unchanged) for a name that is no style's. */
int tfx_picture_defaults(const char* style_name, tfx_picture* picture);

/* Writes the PNG file of length bytes of UTF-8 text with these settings
 * into a malloc'd buffer that the caller frees: *png and its length
 * *png_size. Returns TFX_OK; TFX_ERROR_ARGUMENT (nothing written) for null
 * pointers, a size smaller than the fields up to palette, a style, colour,
 * alignment, scale or background out of range, or a backdrop of no pixels;
 * TFX_ERROR_PICTURE_TOO_LARGE for a canvas over 2^30 pixels; TFX_ERROR_MEMORY. */
int tfx_render_png(const tfx_picture* picture, const char* utf8, size_t length, uint8_t** png,
                   size_t* png_size);

/* The same picture as palette indices: *indices a malloc'd block of
 * *width x *height bytes, row after row, that the caller frees; rgb gets
 * the 256 colours of the palette, *transparent the index that stands for
 * "no colour" (-1 for none: a background or backdrop covers the canvas).
 * Returns as tfx_render_png. */
int tfx_render_indices(const tfx_picture* picture, const char* utf8, size_t length, uint8_t** indices,
                       uint32_t* width, uint32_t* height, uint8_t rgb[768], int* transparent);

/* The colours of terminal text, as textfx-render's --colors takes them. */
typedef enum tfx_ansi_colours {
  TFX_ANSI_TRUECOLOUR, /* SGR 38;2;r;g;b: the palette's colours exactly */
  TFX_ANSI_256,        /* SGR 38;5;n, xterm's nearest of 256 */
  TFX_ANSI_16,         /* SGR 30-37 and 90-97, the nearest of 16 */
  TFX_ANSI_NONE        /* no colour codes: block characters for lit pixels alone */
} tfx_ansi_colours;

/* The picture as textfx-render -E ansi writes it: UTF-8 text of half-block
 * characters, two pixels to a character cell, with colour codes, ending in
 * a new line; *text a malloc'd block of *text_size bytes (no NUL) that the
 * caller frees. With TFX_ANSI_NONE the background and backdrop are left
 * out. Returns as tfx_render_png, and TFX_ERROR_ARGUMENT for colours that
 * are no tfx_ansi_colours. */
int tfx_render_ansi(const tfx_picture* picture, const char* utf8, size_t length, tfx_ansi_colours colours,
                    char** text, size_t* text_size);

#ifdef __cplusplus
}
#endif

#endif
