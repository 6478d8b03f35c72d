// SPDX-License-Identifier: Zlib
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// The entry points are the shared library's only exported symbols; the
// build hides everything else.
#pragma GCC visibility push(default)
#include "textfx/textfx.h"
#pragma GCC visibility pop

#include "builtin_fonts.h"
#include "font_data.h"
#include "formats/charsets.h"
#include "formats/font_builder.h"
#include "gunzip.h"
#include "loading.h"
#include "glyph_walk.h"
#include "utf8.h"

namespace {

// A glyph of a font of fixed cells, kRowBytes bytes a row where that is
// known when compiled (fonts up to 8 pixels wide, the most common, then walk
// their rows without a loop over their bytes), else rowBytes. left is 0 but
// for a combining mark, drawn over the cell before it.
template <int kRowBytes>
struct CellGlyph {
  const uint8_t* rows;
  intptr_t count;
  intptr_t advance;
  intptr_t rowBytes;
  intptr_t left;
  intptr_t Left() const { return left; }
  static constexpr intptr_t Top() { return 0; }
  intptr_t Advance() const { return advance; }
  intptr_t RowBytes() const { return kRowBytes ? kRowBytes : rowBytes; }
  intptr_t Stride() const { return RowBytes(); }
};

// Glyph g of the font, in the walk's form.
template <int kRowBytes>
void GlyphOf(const tfx_font* font, uint32_t g, CellGlyph<kRowBytes>* glyph) {
  const size_t glyphBytes = size_t{font->height} * font->rowBytes;
  *glyph = CellGlyph<kRowBytes>{font->glyphs + g * glyphBytes, font->height, font->width, font->rowBytes, 0};
}

void GlyphOf(const tfx_font* font, uint32_t g, PlacedGlyph* glyph) {
  const GlyphMetrics& m = font->metrics[g];
  *glyph = PlacedGlyph{font->glyphs + m.offset, m.height, (m.width + 7) / 8, m.stride, m.left, m.top, m.advance};
}

// A glyph that lights nothing and moves the pen advance columns.
template <int kRowBytes>
void BlankGlyph(intptr_t advance, CellGlyph<kRowBytes>* glyph) {
  *glyph = CellGlyph<kRowBytes>{nullptr, 0, advance, 1, 0};
}

void BlankGlyph(intptr_t advance, PlacedGlyph* glyph) { *glyph = PlacedGlyph{nullptr, 0, 0, 1, 0, 0, advance}; }

// A combining mark over the glyph before it, whose advance was before: a
// mark the font gives no advance it has placed itself, from the pen after
// that glyph; any other is centred on that glyph. The pen stays.
template <class Glyph>
void PlaceOver(intptr_t before, Glyph* mark) {
  if (mark->advance != 0) mark->left += (before - mark->advance) / 2 - before;
  mark->advance = 0;
}

// The pen's step at a tab: to the next multiple of eight spaces' advance
// from the line's start (eight widest advances in a font without a space).
intptr_t TabStop(const tfx_font* font) {
  const uint8_t space[] = {' '};
  const uint8_t* at = space;
  uint32_t codePoint, glyph;
  intptr_t advance = font->width;
  if (LookUpGlyph(font, &at, space + 1, &codePoint, &glyph) && font->metrics) advance = font->metrics[glyph].advance;
  return 8 * (advance > 0 ? advance : font->width);
}

// The text as glyphs of a loaded font: "\n" a line break, "\t" a blank to
// the next tab stop, a combining mark over the character before it (left
// out where the font has none), any other character the font lacks its
// replacement glyph.
template <class GlyphType>
struct TextGlyphs {
  typedef GlyphType Glyph;
  const tfx_font* font;
  const uint8_t* at;
  const uint8_t* end;
  intptr_t column = 0;  // the pen's, from the line's start, before any doubling
  intptr_t before = 0;  // the advance of the glyph before, 0 at a line's start
  static constexpr bool kLineBreaks = true;
  intptr_t Height() const { return font->height; }
  GlyphStep Next(Glyph* glyph) {
    for (;;) {
      if (at == end) return GlyphStep::kEnd;
      if (*at == '\n') {
        ++at;
        column = before = 0;
        return GlyphStep::kLineBreak;
      }
      if (*at == '\t') {
        ++at;
        const intptr_t stop = TabStop(font);
        BlankGlyph(stop - column % stop, glyph);
        column += glyph->advance;
        before = 0;
        return GlyphStep::kGlyph;
      }
      uint32_t codePoint, g;
      const bool found = LookUpGlyph(font, &at, end, &codePoint, &g);
      if (before > 0 && IsCombiningMark(codePoint)) {
        if (!found) continue;
        GlyphOf(font, g, glyph);
        PlaceOver(before, glyph);
        return GlyphStep::kGlyph;
      }
      GlyphOf(font, g, glyph);
      column += glyph->advance;
      before = glyph->advance;
      return GlyphStep::kGlyph;
    }
  }
};

// Positions in 64 bits, so that no pen and no text length an int and a
// size_t can give makes them wrap.
struct Point {
  int64_t x;
  int64_t y;
};

// Writes of one glyph row into the caller's picture, each made only where it
// lies inside width x height.
struct ClippedRow {
  uint8_t* rows[2];  // the picture rows of the glyph row and the one below; null outside
  int64_t column;
  uint64_t width;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    uint8_t* row = this->rows[rows];
    const uint64_t x = static_cast<uint64_t>(column + columns);
    if (row && x < width) row[x] = value;
  }
};

struct Picture {
  typedef ::Point Point;
  uint8_t* pixels;
  int64_t width;
  int64_t height;
  ptrdiff_t stride;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  ClippedRow RowAt(Point p) const {
    ClippedRow row{{nullptr, nullptr}, p.x, static_cast<uint64_t>(width)};
    for (int64_t i = 0; i < 2; ++i) {
      const int64_t y = p.y + i;
      if (y >= 0 && y < height) row.rows[i] = pixels + y * stride;
    }
    return row;
  }
};

// Writes of one glyph row that all lie inside the picture: plain stores.
struct InsideRow {
  uint8_t* origin;
  ptrdiff_t stride;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    origin[columns + rows * stride] = value;
  }
};

struct InsidePicture {
  typedef ::Point Point;
  uint8_t* pixels;
  ptrdiff_t stride;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  InsideRow RowAt(Point p) const { return InsideRow{pixels + p.y * stride + p.x, stride}; }
};

// Whether every write of the text, and every position the walk passes, lies
// in width x height. The bounds are those of an envelope around the cells of
// its lines, counting every byte as a character one widest advance wide:
// the font's overhang on both sides, the slant reaching to the rows above
// and below the line, shadows and doubled rows one row below and one column
// right of the cells.
bool StaysInside(const tfx_font* font, tfx_style style, const uint8_t* text, size_t length,
                 Point pen, int64_t width, int64_t height) {
  int64_t lines = 1;
  size_t longest = 0;
  for (const uint8_t* line = text; line != text + length;) {
    const uint8_t* end = static_cast<const uint8_t*>(memchr(line, '\n', text + length - line));
    // A tab reaches as far as eight characters.
    size_t bytes = static_cast<size_t>((end ? end : text + length) - line);
    for (const uint8_t* tab = line; (tab = static_cast<const uint8_t*>(memchr(tab, '\t', (end ? end : text + length) - tab)));
         ++tab) {
      bytes += 7;
    }
    if (bytes > longest) longest = bytes;
    if (!end) break;
    ++lines;
    line = end + 1;
  }
  const bool quadruple = style == TFX_QUAD || style == TFX_DOTTED_QUAD;
  const int64_t scale = quadruple ? 2 : 1;
  const int64_t italic = style == TFX_ITALIC;
  // A line of more bytes than the picture has columns cannot fit; the test
  // also keeps the product below from overflowing.
  if (longest > static_cast<size_t>(width)) return false;
  const int64_t left = pen.x - scale * font->overhang - italic * (font->height - 1 + font->below);
  const int64_t right = pen.x + scale * (font->width * static_cast<int64_t>(longest) + font->overhang) + 1 +
                        italic * font->above;
  const int64_t top = pen.y - scale * font->above;
  const int64_t bottom = pen.y + scale * (font->height * lines + font->below) + 1;
  return left >= 0 && top >= 0 && right <= width && bottom <= height;
}

// The pixels a walk would write: left and top inclusive, right and bottom
// exclusive; left > right while there are none.
struct Extent {
  int64_t left, top, right, bottom;
};

// Keeps the extent of one glyph row's writes to itself and adds it to the
// whole when the row is done, so the writes compare in registers.
struct ExtentRow {
  Extent* extent;
  Point at;
  mutable intptr_t left = INTPTR_MAX, right = INTPTR_MIN;  // columns; right exclusive
  mutable intptr_t top = INTPTR_MAX, bottom = INTPTR_MIN;  // rows; bottom exclusive
  ExtentRow(Extent* whole, Point p) : extent(whole), at(p) {}
  ExtentRow(const ExtentRow&) = delete;
  ExtentRow& operator=(const ExtentRow&) = delete;
  ~ExtentRow() {
    if (left > right) return;
    if (at.x + left < extent->left) extent->left = at.x + left;
    if (at.x + right > extent->right) extent->right = at.x + right;
    if (at.y + top < extent->top) extent->top = at.y + top;
    if (at.y + bottom > extent->bottom) extent->bottom = at.y + bottom;
  }
  void Put(intptr_t columns, intptr_t rows, uint8_t) const {
    if (columns < left) left = columns;
    if (columns >= right) right = columns + 1;
    if (rows < top) top = rows;
    if (rows >= bottom) bottom = rows + 1;
  }
};

struct Measure {
  typedef ::Point Point;
  Extent* extent;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  ExtentRow RowAt(Point p) const { return ExtentRow(extent, p); }
};

// WebAssembly's builds are sent over the network: there one walk serves
// every style, the style told apart at each pixel, where native builds have
// a walk of each style's own (the playground's wasm: 337 KB with a walk for
// every style, source and target, 137 KB with one for every source and
// target).
#if defined(__EMSCRIPTEN__)
constexpr bool kCompactWalk = true;
#else
constexpr bool kCompactWalk = false;
#endif

constexpr GlyphStyle GlyphStyleOf(tfx_style style) {
  switch (style) {
#define TEXTFX_GLYPH_CASE(name, glyph) \
  case TFX_##name:                     \
    return GlyphStyle::glyph;
    TEXTFX_GLYPH_STYLES(TEXTFX_GLYPH_CASE)
#undef TEXTFX_GLYPH_CASE
  }
  return GlyphStyle::kShadowed;
}

template <class Source, class Target>
void WalkStyle(tfx_style style, Source source, const Target& target, Point pen, uint8_t colour) {
  if constexpr (kCompactWalk) {
    WalkGlyphsIn(GlyphStyleOf(style), source, target, pen, colour);
    return;
  } else {
    switch (style) {
#define TEXTFX_WALK_CASE(name, glyph)                             \
  case TFX_##name:                                                 \
    WalkGlyphs<GlyphStyle::glyph>(source, target, pen, colour); \
    break;
      TEXTFX_GLYPH_STYLES(TEXTFX_WALK_CASE)
#undef TEXTFX_WALK_CASE
    }
  }
}

template <class Target>
void Walk(tfx_style style, const tfx_font* font, const uint8_t* text, size_t length,
          const Target& target, Point pen, uint8_t colour) {
  if (font->metrics)
    WalkStyle(style, TextGlyphs<PlacedGlyph>{font, text, text + length}, target, pen, colour);
  else if (font->rowBytes == 1)
    WalkStyle(style, TextGlyphs<CellGlyph<1>>{font, text, text + length}, target, pen, colour);
  else
    WalkStyle(style, TextGlyphs<CellGlyph<0>>{font, text, text + length}, target, pen, colour);
}

int ClampToInt(int64_t value) {
  return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// One glyph as a whole text, for measuring it alone.
template <class GlyphType>
struct OneGlyph {
  typedef GlyphType Glyph;
  GlyphType glyph;
  intptr_t height;
  bool given;
  static constexpr bool kLineBreaks = false;
  intptr_t Height() const { return height; }
  GlyphStep Next(Glyph* next) {
    if (given) return GlyphStep::kEnd;
    given = true;
    *next = glyph;
    return GlyphStep::kGlyph;
  }
};

// The box and advance of each glyph met so far in one call, by the glyph's
// low bits; the bits in known say which slots hold one.
struct GlyphBoxes {
  static const uint32_t kSlots = 256;
  uint64_t known[kSlots / 64] = {};
  uint32_t glyph[kSlots];
  tfx_box box[kSlots];
  int advance[kSlots];
};

template <class GlyphType>
size_t MeasureCharacters(const tfx_font* font, tfx_style style, const uint8_t* text, size_t length,
                         int (*each)(void*, const tfx_character*), void* context) {
  const int64_t scale = style == TFX_QUAD || style == TFX_DOTTED_QUAD ? 2 : 1;
  GlyphBoxes seen;
  const uint8_t* at = text;
  const uint8_t* const end = text + length;
  tfx_character character = {0, 0, {0, 0, 0, 0}, 0};
  while (at != end && *at != '\n') {
    character.offset = static_cast<size_t>(at - text);
    const uint32_t g = FindGlyph(font, &at, end);
    const uint32_t slot = g % GlyphBoxes::kSlots;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (!(seen.known[slot / 64] & bit) || seen.glyph[slot] != g) {
      OneGlyph<GlyphType> one = {GlyphType{}, font->height, false};
      GlyphOf(font, g, &one.glyph);
      Extent extent = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
      WalkStyle(style, one, Measure{&extent}, Point{0, 0}, 0);
      tfx_box box = {0, 0, 0, 0};
      if (extent.left <= extent.right) {
        box = {static_cast<int>(extent.left), static_cast<int>(extent.top),
               static_cast<int>(extent.right - extent.left), static_cast<int>(extent.bottom - extent.top)};
      }
      seen.known[slot / 64] |= bit;
      seen.glyph[slot] = g;
      seen.box[slot] = box;
      seen.advance[slot] = static_cast<int>(scale * one.glyph.Advance());
    }
    character.box = seen.box[slot];
    character.advance = seen.advance[slot];
    if (!each(context, &character)) return character.offset;
    character.pen += character.advance;
  }
  return static_cast<size_t>(at - text);
}

}  // namespace

bool UnpackFontBytes(const uint8_t** data, size_t* size, uint8_t** unpacked, int* error) {
  *unpacked = nullptr;
  if (!LooksGzipped(*data, *size)) return true;
  size_t unpackedSize = 0;
  // No font file is larger unpacked: Unifont's BDF, the largest in Debian,
  // is 20 MB, and no font may take more memory than this anyway.
  const GunzipResult result = Gunzip(*data, *size, kMaxFontBytes, unpacked, &unpackedSize);
  if (result != kGunzipOk) {
    *unpacked = nullptr;
    *error = result == kGunzipUnavailable   ? TFX_ERROR_NO_GZIP
             : result == kGunzipTooLarge    ? TFX_ERROR_TOO_LARGE
             : result == kGunzipOutOfMemory ? TFX_ERROR_MEMORY
                                            : TFX_ERROR_GZIP;
    return false;
  }
  if (unpackedSize == 0) {
    free(*unpacked);
    *unpacked = nullptr;
    *error = TFX_ERROR_FORMAT;
    return false;
  }
  *data = *unpacked;
  *size = unpackedSize;
  return true;
}

tfx_font* tfx_font_load(const void* bytes, size_t size, int* error) {
  int code = TFX_ERROR_ARGUMENT;
  tfx_font* font = nullptr;
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  uint8_t* unpacked = nullptr;
  if (data && size && UnpackFontBytes(&data, &size, &unpacked, &code)) font = ParseFont(data, size, &code);
  free(unpacked);
  if (error) *error = font ? TFX_OK : code;
  return font;
}

tfx_font* tfx_font_builtin(const char* name) {
  if (!name) return nullptr;
  for (const BuiltinFont& builtin : kBuiltinFonts) {
    if (strcmp(builtin.name, name) != 0) continue;
    // The demo draws rows past the end of a short table as unlit.
    const size_t tableBytes = 256 * 16;
    const size_t fileTable = builtin.size - builtin.headerBytes;
    tfx_font* font = static_cast<tfx_font*>(malloc(sizeof(tfx_font) + tableBytes));
    if (!font) return nullptr;
    uint8_t* glyphs = reinterpret_cast<uint8_t*>(font + 1);
    memset(glyphs, 0, tableBytes);
    memcpy(glyphs, builtin.bytes + builtin.headerBytes, fileTable < tableBytes ? fileTable : tableBytes);
    *font = tfx_font{};
    font->width = 8;
    font->height = 16;
    font->rowBytes = 1;
    font->glyphCount = 256;
    font->glyphs = glyphs;
    font->replacement = '?';
    return font;
  }
  return nullptr;
}

void tfx_font_free(tfx_font* font) { free(font); }

int tfx_font_width(const tfx_font* font) { return font ? font->width : 0; }

int tfx_font_height(const tfx_font* font) { return font ? font->height : 0; }

const char* tfx_error_text(int error) {
  switch (error) {
    case TFX_OK:
      return "no error";
    case TFX_ERROR_ARGUMENT:
      return "a null pointer, an empty font or a setting out of range";
    case TFX_ERROR_FORMAT:
      return "not a font format textfx reads (PSF1, PSF2, BDF, PCF, raw or VGA table)";
    case TFX_ERROR_TRUNCATED:
      return "the font file ends before its own structures do";
    case TFX_ERROR_MALFORMED:
      return "the font file contradicts itself";
    case TFX_ERROR_CELL_SIZE:
      return "the font's glyphs are empty or larger than 512x512 pixels";
    case TFX_ERROR_ENCODING:
      return HaveIconv() ? "the font's character set (its X registry) is none textfx maps to Unicode"
                         : "the font's character set is neither ISO10646 nor ISO8859-1, and this build of "
                           "textfx has no iconv to map others";
    case TFX_ERROR_MEMORY:
      return "out of memory";
    case TFX_ERROR_NO_GZIP:
      return "gzip'd font bytes, and this build of textfx has no gzip decoder (unpack them with gzip -d)";
    case TFX_ERROR_GZIP:
      return "the font's gzip data is damaged or cut short";
    case TFX_ERROR_TOO_LARGE:
      return "the font is larger than the 64 MiB a font may take";
    case TFX_ERROR_PICTURE_TOO_LARGE:
      return "the picture would be larger than 2^30 pixels";
    case TFX_ERROR_NO_FREETYPE:
      return "a font only FreeType reads (TrueType, OpenType, OTB, FON), and this build of textfx has no FreeType";
    case TFX_ERROR_SIZE:
      return "the font has no bitmaps of that size (tfx_font_sizes lists those it has), or the size is not 1 to 256";
  }
  return "unknown error";
}

size_t tfx_font_missing(const tfx_font* font, const char* utf8, size_t length, uint32_t* codes, size_t capacity) {
  if (!font || !utf8 || !codes) return 0;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(utf8);
  const uint8_t* const end = at + length;
  size_t stored = 0;
  while (at != end && stored < capacity) {
    if (*at == '\n' || *at == '\t') {
      ++at;
      continue;
    }
    uint32_t codePoint, glyph;
    if (LookUpGlyph(font, &at, end, &codePoint, &glyph)) continue;
    bool seen = false;
    for (size_t i = 0; i < stored && !seen; ++i) seen = codes[i] == codePoint;
    if (!seen) codes[stored++] = codePoint;
  }
  return stored;
}

tfx_box tfx_measure(const tfx_font* font, tfx_style style, const char* utf8, size_t length) {
  tfx_box box = {0, 0, 0, 0};
  if (!font || !utf8) return box;
  Extent extent = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  Walk(style, font, text, length, Measure{&extent}, Point{0, 0}, 0);
  if (extent.left > extent.right) return box;
  box.x = ClampToInt(extent.left);
  box.y = ClampToInt(extent.top);
  box.width = ClampToInt(extent.right - extent.left);
  box.height = ClampToInt(extent.bottom - extent.top);
  return box;
}

void tfx_draw(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
              const tfx_font* font, tfx_style style, const char* utf8, size_t length,
              uint8_t colour) {
  if (!pixels || width <= 0 || height <= 0 || !font || !utf8) return;
  // Compared on both sides, never negated: -PTRDIFF_MIN does not exist. The
  // last row must lie within reach of the first.
  if (stride < width && stride > -ptrdiff_t{width}) return;
  const ptrdiff_t reach = height > 1 ? PTRDIFF_MAX / (height - 1) : PTRDIFF_MAX;
  if (stride > reach || stride < -reach) return;
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  const Point pen{x, y};
  if (StaysInside(font, style, text, length, pen, width, height))
    Walk(style, font, text, length, InsidePicture{pixels, stride}, pen, colour);
  else
    Walk(style, font, text, length, Picture{pixels, width, height, stride}, pen, colour);
}

namespace {

// The colours of tfx_draw_rgba's writes. The text is walked with base
// colour kRgbaBase, so a write's colour tells its ramp step s (kRgbaBase -
// colour, modulo 256: 0 to 22 in a font of fixed cells, a few more either
// way where glyphs reach past their cells) from a shadow (0), which only a
// step of 128 would be.
const uint8_t kRgbaBase = 128;

struct Painter {
  tfx_fill fill;
  tfx_rgba ramp[256];  // TFX_FILL_PALETTE: the colour of each step
  tfx_rgba solid;
  const tfx_rgba* stops;
  int stopCount;
  uint32_t period;
  int64_t offset;
  tfx_rgba shadow;
  bool shadows;
  // Where glyph rows start, for the gradient: the pen's row, the lines'
  // height and the rows a glyph row covers; and the glyph rows it runs
  // over, the first and last the text lights.
  int64_t penY;
  int64_t lineHeight;
  int64_t rowHeight;
  int64_t firstRow, lastRow;
  // TFX_FILL_GRADIENT: the colour of each glyph row of the line.
  tfx_rgba rows[kMaxGlyphSide];
};

// The glyph row, from the top of its line, of a glyph row at p.
int64_t GlyphRowAt(const Painter& s, Point p) {
  int64_t offset = (p.y - s.penY) % s.lineHeight;
  if (offset < 0) offset += s.lineHeight;
  return offset / s.rowHeight;
}

// Finds the first and last glyph rows the text lights (shadows and the
// rows bold draws below aside).
struct LitRow {
  Painter* painter;
  int64_t row;
  void Put(intptr_t, intptr_t rows, uint8_t value) const {
    if (value == 0 || (rows != 0 && painter->rowHeight == 1)) return;
    if (row < painter->firstRow) painter->firstRow = row;
    if (row > painter->lastRow) painter->lastRow = row;
  }
};

struct LitRows {
  typedef ::Point Point;
  Painter* painter;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  LitRow RowAt(Point p) const { return LitRow{painter, GlyphRowAt(*painter, p)}; }
};

// Writes of one glyph row into an RGBA picture, clipped to it.
struct RgbaRow {
  uint8_t* rows[2];
  int64_t column;
  int64_t y;
  uint64_t width;
  const Painter* painter;
  tfx_rgba gradient;  // this glyph row's colour
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    uint8_t* row = this->rows[rows];
    const uint64_t x = static_cast<uint64_t>(column + columns);
    if (!row || x >= width) return;
    const Painter& p = *painter;
    tfx_rgba colour;
    if (value == 0) {
      if (!p.shadows) return;
      colour = p.shadow;
    } else if (p.fill == TFX_FILL_PALETTE) {
      colour = p.ramp[(kRgbaBase - value) & 0xFF];
    } else if (p.fill == TFX_FILL_SOLID) {
      colour = p.solid;
    } else if (p.fill == TFX_FILL_GRADIENT) {
      colour = gradient;
    } else {
      colour = tfx_hue(static_cast<int64_t>(x) + y + rows + p.offset, p.period);
    }
    memcpy(row + 4 * x, &colour, 4);
  }
};

struct RgbaPicture {
  typedef ::Point Point;
  uint8_t* pixels;
  int64_t width;
  int64_t height;
  ptrdiff_t stride;
  const Painter* painter;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  RgbaRow RowAt(Point p) const {
    RgbaRow row{{nullptr, nullptr}, p.x, p.y, static_cast<uint64_t>(width), painter, {0, 0, 0, 0}};
    for (int64_t i = 0; i < 2; ++i) {
      const int64_t y = p.y + i;
      if (y >= 0 && y < height) row.rows[i] = pixels + y * stride;
    }
    const Painter& s = *painter;
    if (s.fill == TFX_FILL_GRADIENT) row.gradient = s.rows[GlyphRowAt(s, p)];
    return row;
  }
};

// The outline: each lit write (shadows aside) as a run of outline pixels
// reach to either side of it, dy rows below it; a walk for each dy from
// -width to width draws the whole rounded outline.
struct OutlineRow {
  uint8_t* rows[2];
  int64_t column;
  int64_t width;
  int64_t reach;
  tfx_rgba colour;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    uint8_t* row = this->rows[rows];
    if (!row || value == 0) return;
    int64_t from = column + columns - reach, to = column + columns + reach + 1;
    if (from < 0) from = 0;
    if (to > width) to = width;
    for (int64_t x = from; x < to; ++x) memcpy(row + 4 * x, &colour, 4);
  }
};

struct OutlinePicture {
  typedef ::Point Point;
  uint8_t* pixels;
  int64_t width;
  int64_t height;
  ptrdiff_t stride;
  int64_t dy;
  int64_t reach;
  tfx_rgba colour;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  OutlineRow RowAt(Point p) const {
    OutlineRow row{{nullptr, nullptr}, p.x, width, reach, colour};
    for (int64_t i = 0; i < 2; ++i) {
      const int64_t y = p.y + dy + i;
      if (y >= 0 && y < height) row.rows[i] = pixels + y * stride;
    }
    return row;
  }
};

bool IsStyle(tfx_style style) { return style >= TFX_QUAD && style <= TFX_MIRRORED; }

}  // namespace

namespace {

// tfx_draw_rgba's checks and walks, each walk made by walk(target): the
// still text's for tfx_draw_rgba, a frame's for tfx_draw_frame_rgba.
template <class Walker>
int PaintWalks(uint8_t* pixels, int width, int height, ptrdiff_t stride, int y, const tfx_font* font,
               tfx_style style, const char* utf8, size_t length, const tfx_paint* paint, const Walker& walk) {
  if (!pixels || width <= 0 || height <= 0 || !font || !utf8 || !paint || !IsStyle(style)) return 0;
  if ((stride < 0 ? -stride : stride) < 4 * static_cast<ptrdiff_t>(width)) return 0;
  // The fill as the int a C caller stored, which may be no tfx_fill.
  int fill;
  memcpy(&fill, &paint->fill, sizeof fill);
  if (fill < TFX_FILL_PALETTE || fill > TFX_FILL_RAINBOW) return 0;
  if (fill == TFX_FILL_GRADIENT &&
      (!paint->stops || paint->stop_count < 1 || paint->stop_count > TFX_MOST_STOPS))
    return 0;
  if (paint->outline_width < 0 || paint->outline_width > TFX_MOST_OUTLINE) return 0;
  const bool quadruple = style == TFX_QUAD || style == TFX_DOTTED_QUAD;
  Painter painter;
  painter.fill = paint->fill;
  painter.solid = paint->solid;
  painter.stops = paint->stops;
  painter.stopCount = paint->stop_count;
  painter.offset = paint->rainbow_offset;
  painter.period = paint->rainbow_period;
  painter.penY = y;
  painter.rowHeight = quadruple ? 2 : 1;
  painter.firstRow = INT64_MAX;
  painter.lastRow = INT64_MIN;
  painter.lineHeight = painter.rowHeight * font->height;
  painter.shadow = tfx_rgba{0, 0, 0, 255};
  if (paint->fill == TFX_FILL_PALETTE) {
    uint8_t demo[768];
    const uint8_t* rgb = paint->palette;
    if (!rgb) {
      tfx_palette_builtin("demo", demo);
      rgb = demo;
    }
    for (int s = 0; s < 256; ++s) {
      const uint8_t* entry = rgb + 3 * ((paint->colour - s) & 0xFF);
      painter.ramp[s] = tfx_rgba{entry[0], entry[1], entry[2], 255};
    }
    painter.shadow = tfx_rgba{rgb[0], rgb[1], rgb[2], 255};
  }
  if (paint->shadow) painter.shadow = *paint->shadow;
  painter.shadows = painter.shadow.a != 0;
  if (paint->fill == TFX_FILL_RAINBOW && painter.period == 0) {
    const tfx_box box = tfx_measure(font, style, utf8, length);
    painter.period = static_cast<uint32_t>(box.width) + static_cast<uint32_t>(box.height);
  }
  if (fill == TFX_FILL_GRADIENT) {
    walk(LitRows{&painter});
    // A text that lights nothing has no rows to colour.
    for (int64_t r = 0; r < font->height && painter.firstRow <= painter.lastRow; ++r) {
      painter.rows[r] = tfx_gradient(painter.stops, painter.stopCount, r - painter.firstRow,
                                     static_cast<uint32_t>(painter.lastRow - painter.firstRow));
    }
  }
  const int w = paint->outline_width;
  for (int dy = -w; dy <= w && w > 0; ++dy) {
    // The widest dx with dx^2 + dy^2 <= w^2 + w.
    int64_t reach = 0;
    while ((reach + 1) * (reach + 1) + dy * dy <= w * w + w) ++reach;
    walk(OutlinePicture{pixels, width, height, stride, dy, reach, paint->outline});
  }
  walk(RgbaPicture{pixels, width, height, stride, &painter});
  return 1;
}

}  // namespace

int tfx_draw_rgba(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y, const tfx_font* font,
                  tfx_style style, const char* utf8, size_t length, const tfx_paint* paint) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  return PaintWalks(pixels, width, height, stride, y, font, style, utf8, length, paint,
                    [&](const auto& target) { Walk(style, font, text, length, target, Point{x, y}, kRgbaBase); });
}

namespace {

// A turn of the sine in kSineSteps steps, in units of 1/16384, made by the
// compiler: the same integers on every machine, where a run-time sin() may
// differ in its last bit between C libraries and move a pixel.
constexpr int kSineSteps = 1024;

struct SineTable {
  int16_t values[kSineSteps];
};

constexpr double kPi = 3.14159265358979323846;

// sin x for x in [-pi, pi], by its series to the 21st power: within 1e-9.
constexpr double SeriesSine(double x) {
  double term = x, sum = x;
  for (int k = 1; k <= 10; ++k) {
    term *= -x * x / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

constexpr SineTable MakeSineTable() {
  SineTable table = {};
  for (int i = 0; i < kSineSteps; ++i) {
    const double x = 2 * kPi * (i < kSineSteps / 2 ? i : i - kSineSteps) / kSineSteps;
    const double value = SeriesSine(x) * 16384;
    table.values[i] = static_cast<int16_t>(value < 0 ? value - 0.5 : value + 0.5);
  }
  return table;
}

constexpr SineTable kSine = MakeSineTable();

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int64_t FloorModulo(int64_t a, int64_t b) { return a - FloorDivide(a, b) * b; }

const int64_t kMostWaveField = 65536;

// A field of tfx_animation as used: its default for 0 or less, at most
// kMostWaveField.
int64_t WaveField(int value, int64_t fallback) {
  return value <= 0 ? fallback : value > kMostWaveField ? kMostWaveField : value;
}

struct Wave {
  int64_t amplitude, wavelength, period;
  int64_t phase;  // the frame's part of the phase, in table steps times wavelength * period
  bool perGlyph;
  // How far down the pixels of a column move.
  int64_t Offset(int64_t column) const {
    const int64_t turn = FloorModulo(column, wavelength) * kSineSteps * period - phase;
    const int64_t step = FloorModulo(FloorDivide(turn, wavelength * period), kSineSteps);
    return FloorDivide(amplitude * kSine.values[step], 16384);
  }
};

bool IsQuadrupleStyle(tfx_style style) { return style == TFX_QUAD || style == TFX_DOTTED_QUAD; }

Wave MakeWave(const tfx_font* font, tfx_style style, const tfx_animation& a, uint32_t n) {
  const int64_t quad = IsQuadrupleStyle(style) ? 2 : 1;
  Wave wave;
  wave.amplitude = WaveField(a.amplitude, quad * (font->height / 4 > 0 ? font->height / 4 : 1));
  wave.wavelength = WaveField(a.wavelength, 8 * quad * font->width);
  wave.period = WaveField(a.period, 20);
  wave.phase = FloorModulo(n, wave.period) * kSineSteps * wave.wavelength;
  wave.perGlyph = a.per_glyph != 0;
  return wave;
}

// Writes moved down by the wave; the target clips them. Per glyph, each
// glyph's offset is its cell's: the first row of a glyph starts at the
// cell's column, so the offset is taken there when the glyph count moves on.
template <class Target>
struct WavedRow {
  const Target* target;
  const Wave* wave;
  Point at;
  int64_t glyphOffset;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    const int64_t x = at.x + columns;
    const int64_t down = wave->perGlyph ? glyphOffset : wave->Offset(x);
    target->RowAt(Point{x, at.y + down}).Put(0, rows, value);
  }
};

template <class Target>
struct Waved {
  typedef ::Point Point;
  Target target;
  Wave wave;
  const uint64_t* glyphs;  // the glyphs the source has given so far
  mutable uint64_t latched = ~uint64_t{0};
  mutable int64_t glyphOffset = 0;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  WavedRow<Target> RowAt(Point p) const {
    if (wave.perGlyph && *glyphs != latched) {
      latched = *glyphs;
      glyphOffset = wave.Offset(p.x);
    }
    return WavedRow<Target>{&target, &wave, p, glyphOffset};
  }
};

// Writes with their colours passed through a table.
template <class Row>
struct RecolouredRow {
  Row row;
  const uint8_t* map;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const { row.Put(columns, rows, map[value]); }
};

template <class Target>
struct Recoloured {
  typedef ::Point Point;
  Target target;
  const uint8_t* map;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  RecolouredRow<decltype(target.RowAt(Point{}))> RowAt(Point p) const { return {target.RowAt(p), map}; }
};

// The rainbow's hues in a range of indices: every write but a shadow's
// takes the index of its place on the diagonal, moved on by the frame.
struct Rainbow {
  int64_t first, count, shift;
};

template <class Row>
struct HuedRow {
  Row row;
  const Rainbow* rainbow;
  Point at;
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    const int64_t place = at.x + columns + at.y + rows - rainbow->shift;
    row.Put(columns, rows, value == 0 ? 0 : static_cast<uint8_t>(rainbow->first + FloorModulo(place, rainbow->count)));
  }
};

template <class Target>
struct Hued {
  typedef ::Point Point;
  Target target;
  Rainbow rainbow;
  Point Right(Point p, intptr_t columns) const { return Point{p.x + columns, p.y}; }
  Point Down(Point p, intptr_t rows) const { return Point{p.x, p.y + rows}; }
  HuedRow<decltype(target.RowAt(Point{}))> RowAt(Point p) const { return {target.RowAt(p), &rainbow, p}; }
};

// The text's glyphs, counted into *count.
template <class Inner>
struct CountedGlyphs {
  typedef typename Inner::Glyph Glyph;
  Inner text;
  uint64_t* count;
  static constexpr bool kLineBreaks = true;
  intptr_t Height() const { return text.Height(); }
  GlyphStep Next(Glyph* glyph) {
    const GlyphStep step = text.Next(glyph);
    if (step == GlyphStep::kGlyph) ++*count;
    return step;
  }
};

// The first glyph of a cursor's text, in the walk's form.
template <class Glyph>
bool CursorGlyph(const tfx_font* font, const tfx_animation& a, Glyph* glyph) {
  if (!a.cursor || a.cursor_length == 0) return false;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(a.cursor);
  GlyphOf(font, FindGlyph(font, &at, at + a.cursor_length), glyph);
  return true;
}

// Calls walk with the text as glyphs of the font's own form.
template <class Walker>
void WithGlyphs(const tfx_font* font, const uint8_t* text, size_t length, Walker walk) {
  if (font->metrics)
    walk(TextGlyphs<PlacedGlyph>{font, text, text + length});
  else if (font->rowBytes == 1)
    walk(TextGlyphs<CellGlyph<1>>{font, text, text + length});
  else
    walk(TextGlyphs<CellGlyph<0>>{font, text, text + length});
}

// The typed characters of a piece, then the cursor where it stands in this
// piece, then nothing; the rest of the text is still read, to count it.
template <class Inner>
struct TypedGlyphs {
  typedef typename Inner::Glyph Glyph;
  CountedGlyphs<Inner> text;
  int64_t shown;         // characters of this piece shown; negative: none, nor the cursor
  bool hasCursor;
  Glyph cursor;
  bool moreFollows;
  uint64_t before;       // characters of the pieces before
  uint64_t perCharacter; // frames a character
  uint32_t blink;
  uint32_t frame;
  enum { kTyping, kDrain, kDone } state = kTyping;
  static constexpr bool kLineBreaks = true;
  intptr_t Height() const { return text.Height(); }
  // Whether the cursor after the whole text is lit in this frame.
  bool BlinkOn() const {
    if (blink == 0) return true;
    const uint64_t done = (before + *text.count) * perCharacter;
    return frame < done || ((frame - done) / blink) % 2 == 0;
  }
  GlyphStep Next(Glyph* glyph) {
    switch (state) {
      case kTyping: {
        if (shown < 0) {
          state = kDrain;
          return Next(glyph);
        }
        if (static_cast<int64_t>(*text.count) < shown) {
          const GlyphStep step = text.Next(glyph);
          if (step != GlyphStep::kEnd) return step;
          state = kDone;
          if (hasCursor && !moreFollows && BlinkOn()) {
            *glyph = cursor;
            return GlyphStep::kGlyph;
          }
          return GlyphStep::kEnd;
        }
        // Every shown character is out: the cursor goes in the next one's
        // place, past line breaks, unless the piece ends here and the next
        // piece shows it.
        Glyph next;
        const GlyphStep step = text.Next(&next);
        if (step == GlyphStep::kLineBreak) return step;
        const bool ended = step == GlyphStep::kEnd;
        state = ended ? kDone : kDrain;
        if (hasCursor && !(ended && (moreFollows || !BlinkOn()))) {
          *glyph = cursor;
          return GlyphStep::kGlyph;
        }
        return ended ? GlyphStep::kEnd : Next(glyph);
      }
      case kDrain: {
        Glyph ignored;
        while (text.Next(&ignored) != GlyphStep::kEnd) {
        }
        state = kDone;
        return GlyphStep::kEnd;
      }
      case kDone:
        break;
    }
    return GlyphStep::kEnd;
  }
};

// The cursor in every place it can stand: in each character's, moving on
// by that character's advance, and after the last.
template <class Inner>
struct CursorPlaces {
  typedef typename Inner::Glyph Glyph;
  Inner text;
  Glyph cursor;
  bool ended = false;
  static constexpr bool kLineBreaks = true;
  intptr_t Height() const { return text.Height(); }
  GlyphStep Next(Glyph* glyph) {
    if (ended) return GlyphStep::kEnd;
    Glyph character;
    GlyphStep step = text.Next(&character);
    if (step == GlyphStep::kLineBreak) return step;
    *glyph = cursor;
    if (step == GlyphStep::kEnd) {
      ended = true;
    } else {
      glyph->advance = character.Advance();
    }
    return GlyphStep::kGlyph;
  }
};

// The steps of the gradient below its base colour: 15 down a glyph's rows
// and 7 across its columns, whatever the font (glyph_walk.h).
const int kRampReach = 22;

// The range a cycle moves, first..last; empty (last < first) for none.
void CycleRange(uint8_t colour, const tfx_animation& a, int* first, int* last) {
  *first = a.first;
  *last = a.last;
  if (*first == 0 && *last == 0) {
    *last = colour;
    *first = colour - kRampReach;
    if (*first < 1) *first = 1;
  }
  if (*first < 1) *last = *first - 1;
}

int64_t CycleStep(const tfx_animation& a) { return a.step == 0 ? 1 : a.step; }

// Where each index goes in frame n of a cycle.
void CycleMap(uint8_t colour, const tfx_animation& a, uint32_t n, uint8_t* map) {
  int first, last;
  CycleRange(colour, a, &first, &last);
  for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
  if (last < first) return;
  const int64_t count = last - first + 1;
  const int64_t step = CycleStep(a);
  const int64_t shift = FloorModulo(FloorModulo(step, count) * FloorModulo(n, count), count);
  for (int i = first; i <= last; ++i) map[i] = static_cast<uint8_t>(first + (i - first + shift) % count);
}

}  // namespace

namespace {

bool IsMotion(const tfx_animation* animation) {
  return animation && animation->motion >= TFX_CYCLE && animation->motion <= TFX_RAINBOW;
}

// The rainbow of frame n: the range's indices, moved on by step places a
// frame (the default 2).
Rainbow RainbowOf(const tfx_animation& a, uint32_t n) {
  int first = a.first, last = a.last;
  if (first == 0 && last == 0) first = TFX_RAINBOW_FIRST, last = TFX_RAINBOW_LAST;
  if (first < 1 || last < first) first = last = 1;
  const int64_t step = a.step == 0 ? 2 : a.step;
  const int64_t count = last - first + 1;
  return Rainbow{first, count, FloorModulo(FloorModulo(step, count) * FloorModulo(n, count), count)};
}

// Walks frame n of the motion with target, as Walk walks the still text
// (base the walk's colour, which the cycle's map takes); returns the text's
// characters.
template <class Target>
uint64_t WalkFrame(tfx_style style, const tfx_font* font, const uint8_t* text, size_t length, const Target& target,
                   Point pen, uint8_t base, const tfx_animation& a, uint32_t n, const uint8_t* map) {
  uint64_t characters = 0;
  WithGlyphs(font, text, length, [&](auto glyphs) {
    typedef decltype(glyphs) Inner;
    const CountedGlyphs<Inner> counted{glyphs, &characters};
    if (a.motion == TFX_CYCLE) {
      WalkStyle(style, counted, Recoloured<Target>{target, map}, pen, base);
    } else if (a.motion == TFX_RAINBOW) {
      WalkStyle(style, counted, Hued<Target>{target, RainbowOf(a, n)}, pen, base);
    } else if (a.motion == TFX_TYPEWRITER) {
      const uint64_t perCharacter = a.frames_per_character ? a.frames_per_character : 1;
      const uint64_t typing = n / perCharacter;
      const int64_t shown = typing < a.characters_before ? -1 : static_cast<int64_t>(typing - a.characters_before);
      typename Inner::Glyph cursor = {};
      const bool hasCursor = CursorGlyph(font, a, &cursor);
      const TypedGlyphs<Inner> typed{counted,        shown,        hasCursor, cursor, a.more_follows != 0,
                                     a.characters_before, perCharacter, a.blink,   n};
      WalkStyle(style, typed, target, pen, base);
    } else {
      WalkStyle(style, counted, Waved<Target>{target, MakeWave(font, style, a, n), &characters}, pen, base);
    }
  });
  return characters;
}

}  // namespace

size_t tfx_draw_frame(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
                      const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                      uint8_t colour, const tfx_animation* animation, uint32_t n) {
  if (!pixels || width <= 0 || height <= 0 || !font || !utf8) return 0;
  if (stride < width && stride > -ptrdiff_t{width}) return 0;
  const ptrdiff_t reach = height > 1 ? PTRDIFF_MAX / (height - 1) : PTRDIFF_MAX;
  if (stride > reach || stride < -reach) return 0;
  // Anything but a known motion draws the still text: a cycle at its start.
  const bool moving = IsMotion(animation);
  const tfx_animation still = {};
  const tfx_animation& a = moving ? *animation : still;
  uint8_t map[256];
  CycleMap(colour, a, moving ? n : 0, map);
  return WalkFrame(style, font, reinterpret_cast<const uint8_t*>(utf8), length, Picture{pixels, width, height, stride},
                   Point{x, y}, colour, a, n, map);
}

int tfx_draw_frame_rgba(uint8_t* pixels, int width, int height, ptrdiff_t stride, int x, int y,
                        const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                        const tfx_paint* paint, const tfx_animation* animation, uint32_t n, size_t* characters) {
  const bool moving = IsMotion(animation);
  const tfx_animation still = {};
  const tfx_animation& a = moving ? *animation : still;
  if (characters) *characters = 0;
  if (!paint) return 0;
  // The walk's colours are ramp steps from kRgbaBase down (tfx_draw_rgba's):
  // the cycle's map, made for indices, is taken through them.
  // The rainbow is the fill's, over the still walk.
  const tfx_animation& walked = a.motion == TFX_RAINBOW ? still : a;
  uint8_t indices[256], map[256];
  CycleMap(paint->colour, walked, moving && a.motion == TFX_CYCLE ? n : 0, indices);
  for (int v = 0; v < 256; ++v) {
    const uint8_t index = static_cast<uint8_t>(v + paint->colour - kRgbaBase);
    map[v] = v == 0 ? 0 : static_cast<uint8_t>(indices[index] - paint->colour + kRgbaBase);
  }
  tfx_paint moved = *paint;
  if (a.motion == TFX_RAINBOW) {
    // The hues of the indexed rainbow's range, once round its places.
    const Rainbow rainbow = RainbowOf(a, n);
    moved.fill = TFX_FILL_RAINBOW;
    moved.rainbow_period = static_cast<uint32_t>(rainbow.count);
    moved.rainbow_offset = paint->rainbow_offset - rainbow.shift;
  }
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  uint64_t count = 0;
  const int drawn = PaintWalks(pixels, width, height, stride, y, font, style, utf8, length, &moved,
                               [&](const auto& target) {
                                 count = WalkFrame(style, font, text, length, target, Point{x, y}, kRgbaBase, walked, n,
                                                   map);
                               });
  if (characters) *characters = static_cast<size_t>(count);
  return drawn;
}

uint32_t tfx_animation_period(const tfx_font* font, tfx_style style, uint8_t colour,
                              const tfx_animation* animation) {
  if (!font || !animation) return 0;
  if (animation->motion == TFX_WAVE) return static_cast<uint32_t>(MakeWave(font, style, *animation, 0).period);
  if (animation->motion == TFX_RAINBOW) {
    const Rainbow rainbow = RainbowOf(*animation, 0);
    int64_t a = rainbow.count, b = FloorModulo(animation->step == 0 ? 2 : animation->step, rainbow.count);
    while (b != 0) {
      const int64_t r = a % b;
      a = b;
      b = r;
    }
    return static_cast<uint32_t>(rainbow.count / a);
  }
  if (animation->motion != TFX_CYCLE) return 0;
  int first, last;
  CycleRange(colour, *animation, &first, &last);
  if (last < first) return 1;
  const int64_t count = last - first + 1;
  int64_t a = count, b = FloorModulo(CycleStep(*animation), count);
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return static_cast<uint32_t>(count / a);
}

void tfx_rainbow_palette(uint8_t rgb[768], uint8_t first, uint8_t last) {
  tfx_animation a = {};
  a.motion = TFX_RAINBOW;
  a.first = first;
  a.last = last;
  if (!rgb || ((first || last) && (first < 1 || last < first))) return;
  const Rainbow rainbow = RainbowOf(a, 0);
  for (int64_t i = 0; i < rainbow.count; ++i) {
    const tfx_rgba hue = tfx_hue(i, static_cast<uint32_t>(rainbow.count));
    uint8_t* entry = rgb + 3 * (rainbow.first + i);
    entry[0] = hue.r, entry[1] = hue.g, entry[2] = hue.b;
  }
}

size_t tfx_count_characters(const tfx_font* font, const char* utf8, size_t length) {
  if (!font || !utf8) return 0;
  uint64_t count = 0;
  WithGlyphs(font, reinterpret_cast<const uint8_t*>(utf8), length, [&](auto glyphs) {
    typename decltype(glyphs)::Glyph glyph;
    for (GlyphStep step; (step = glyphs.Next(&glyph)) != GlyphStep::kEnd;) count += step == GlyphStep::kGlyph;
  });
  return static_cast<size_t>(count);
}

tfx_box tfx_measure_frames(const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                           const tfx_animation* animation) {
  tfx_box box = tfx_measure(font, style, utf8, length);
  if (!animation || !font || !utf8) return box;
  if (animation->motion == TFX_TYPEWRITER) {
    Extent extent = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    if (box.width > 0) extent = {box.x, box.y, int64_t{box.x} + box.width, int64_t{box.y} + box.height};
    bool hasCursor = false;
    WithGlyphs(font, reinterpret_cast<const uint8_t*>(utf8), length, [&](auto glyphs) {
      typedef decltype(glyphs) Inner;
      typename Inner::Glyph cursor = {};
      if (!(hasCursor = CursorGlyph(font, *animation, &cursor))) return;
      WalkStyle(style, CursorPlaces<Inner>{glyphs, cursor}, Measure{&extent}, Point{0, 0}, 0);
    });
    if (!hasCursor || extent.left > extent.right) return box;
    box.x = ClampToInt(extent.left);
    box.y = ClampToInt(extent.top);
    box.width = ClampToInt(extent.right - extent.left);
    box.height = ClampToInt(extent.bottom - extent.top);
  } else if (animation->motion == TFX_WAVE && box.width > 0) {
    const int64_t amplitude = MakeWave(font, style, *animation, 0).amplitude;
    box.y = ClampToInt(box.y - amplitude);
    box.height = ClampToInt(box.height + 2 * amplitude);
  }
  return box;
}

size_t tfx_measure_characters(const tfx_font* font, tfx_style style, const char* utf8, size_t length,
                              int (*each)(void* context, const tfx_character* character), void* context) {
  if (!font || !utf8 || !each || !IsStyle(style)) return 0;
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  if (font->metrics) return MeasureCharacters<PlacedGlyph>(font, style, text, length, each, context);
  if (font->rowBytes == 1) return MeasureCharacters<CellGlyph<1>>(font, style, text, length, each, context);
  return MeasureCharacters<CellGlyph<0>>(font, style, text, length, each, context);
}
