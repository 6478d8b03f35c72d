// SPDX-License-Identifier: Zlib
#pragma once

// The one glyph walk behind every styled renderer: the demo's, which write
// the 320x200 frame through 16-bit offsets, and the library's, which write a
// caller's picture clipped to its size, or only measure what they would.
//
// A walk takes a glyph source, which yields the text as glyphs and line
// breaks, and a target, which keeps positions in its own form and makes the
// writes. The walk decides every placement, colour and order; the target
// decides only where a write lands and whether it is made at all.
//
// Placement: the pen is the top-left corner of the first character's cell,
// on the line's top row. Each glyph says where its bitmap lies from the pen
// (Left() columns right, Top() rows down, either negative) and how far it
// moves the pen right (Advance()); everything doubles in the quadruple
// styles. Bitmap column k lies at c = Left() + k and row r at t = Top() + r,
// counted from the pen. In the italic style the row at t starts t columns
// left of its upright place. In the mirrored style column c lands in column
// Advance() - 1 - c. A line break moves the pen one line height down
// (Height(), twice that in the quadruple styles), back to the column where
// the walk began. A font of fixed cells has Left() and Top() 0 and Advance()
// the cell's width.
//
// Order: characters, then glyph rows from the top, then lit columns from the
// left; for every lit font pixel the style's writes follow in a fixed order,
// so of two writes to one pixel the later survives. Relative to the place c
// of the lit pixel, (columns right, rows down):
//   quad           (2c,0) (2c+1,0) (2c,1) (2c+1,1), the block of the pixel
//   dotted quad    (2c,0)
//   shadowed, italic, mirrored   the shadow (c+1,1) in index 0, then (c,0)
//   flat           (c,0) in the base colour itself
//   bold           (c,1), then (c,0)
// Every other write has colour (base - 16t/H - 8c/A) mod 256 for the line
// height H and the glyph's advance A (8 where it has none), each quotient
// rounded toward zero: the
// ramp an 8x16 cell steps once a row and once a column (base - t - c),
// spread over any other, so that every font shows the whole ramp once.

#include <stdint.h>

enum class GlyphStyle : uint8_t { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

// Each GlyphStyle by the name the library's tfx_style gives it (without
// TFX_), the glyph column of styles.h's rows.
#define TEXTFX_GLYPH_STYLES(X) \
  X(QUAD, kQuad) X(DOTTED_QUAD, kDottedQuad) X(SHADOWED, kShadowed) X(ITALIC, kItalic) X(BOLD, kBold) X(FLAT, kFlat) \
  X(MIRRORED, kMirrored)

// The rows of one glyph of a fixed 8-pixel cell, one byte each, from the
// top, bit 7 its leftmost column. Rows past count are unlit and not read;
// count may be 0 (with rows null). The demo's fonts are of this kind; the
// placement is known when compiled, so its walk costs nothing for it.
struct GlyphRows {
  const uint8_t* rows;
  uint16_t count;
  static constexpr intptr_t Left() { return 0; }
  static constexpr intptr_t Top() { return 0; }
  static constexpr intptr_t Advance() { return 8; }
  static constexpr intptr_t RowBytes() { return 1; }
  static constexpr intptr_t Stride() { return 1; }
};

// A glyph placed by its own metrics: count rows of RowBytes() bytes each
// (bit 7 of a row's first byte its leftmost column, bits past the bitmap's
// width 0), Stride() bytes apart.
struct PlacedGlyph {
  const uint8_t* rows;
  intptr_t count;
  intptr_t rowBytes, stride;
  intptr_t left, top, advance;
  intptr_t Left() const { return left; }
  intptr_t Top() const { return top; }
  intptr_t Advance() const { return advance; }
  intptr_t RowBytes() const { return rowBytes; }
  intptr_t Stride() const { return stride; }
};

enum class GlyphStep : uint8_t { kGlyph, kLineBreak, kEnd };

// The lit columns of every row byte, leftmost first (bit 7 is column 0), one
// per 4-bit field from the low end, each field 8 + column so that a zero
// field ends the list. The walk steps from one lit column to the next
// through it, so its cost follows the lit pixels rather than all eight
// columns, with no search between them.
struct LitColumnTable {
  uint32_t columns[256];
};

constexpr LitColumnTable MakeLitColumnTable() {
  LitColumnTable table = {};
  for (int bits = 0; bits < 256; ++bits) {
    uint32_t list = 0;
    for (int k = 7; k >= 0; --k)
      if (bits & (0x80 >> k)) list = (list << 4) | static_cast<uint32_t>(8 + k);
    table.columns[bits] = list;
  }
  return table;
}

constexpr LitColumnTable kLitColumns = MakeLitColumnTable();

constexpr bool IsQuadruple(GlyphStyle style) {
  return style == GlyphStyle::kQuad || style == GlyphStyle::kDottedQuad;
}

// The source, with a glyph type Glyph (GlyphRows, PlacedGlyph, or one like
// them):
//   intptr_t Height()                  the line height
//   GlyphStep Next(Glyph* glyph)       the next glyph, line break or end
//   static constexpr bool kLineBreaks  whether Next ever gives a line break;
//                                      a one-line source's walk keeps no
//                                      line start
// The target, with a copyable position type Point:
//   Point Right(Point p, intptr_t columns), Point Down(Point p, intptr_t rows)
//   RowAt(Point p)   a writer for the glyph row whose column 0 is at p, with
//                    Put(intptr_t columns, intptr_t rows, uint8_t colour),
//                    rows 0 or 1, relative to p
//
// Style is GlyphStyle itself, chosen as the walk runs, or StyleConstant<s>,
// known when compiled: the demo's renderers have each style's walk to
// themselves, while a build that counts bytes (WebAssembly) walks every
// style with one copy for each source and target.
template <GlyphStyle s>
struct StyleConstant {
  constexpr operator GlyphStyle() const { return s; }
};

template <class Style, class Source, class Target>
void WalkGlyphsIn(Style style, Source& source, const Target& target, typename Target::Point pen, uint8_t base) {
  typedef typename Target::Point Point;
  const intptr_t scale = IsQuadruple(style) ? 2 : 1;
  const intptr_t height = source.Height();
  const intptr_t lineHeight = scale * height;
  Point line = pen;
  Point cell = pen;
  typename Source::Glyph glyph;
  for (;;) {
    const GlyphStep step = source.Next(&glyph);
    if (step == GlyphStep::kEnd) return;
    if (Source::kLineBreaks && step == GlyphStep::kLineBreak) {
      line = target.Down(line, lineHeight);
      cell = line;
      continue;
    }
    const intptr_t left = glyph.Left(), top = glyph.Top();
    const intptr_t rowBytes = glyph.RowBytes(), stride = glyph.Stride();
    const intptr_t advance = glyph.Advance();
    const intptr_t rightEdge = advance - 1;
    Point rowStart = cell;
    if (top != 0) {
      rowStart = target.Down(rowStart, scale * top);
      if (style == GlyphStyle::kItalic) rowStart = target.Right(rowStart, -top);
    }
    cell = target.Right(cell, scale * advance);
    const uint8_t* bits = glyph.rows;
    const uint8_t* const end = bits + glyph.count * stride;
    // The row at t takes its colours from base - 16t/H; the demo's 16-row
    // cells step it by one, with no division.
    uint8_t rowColour = static_cast<uint8_t>(base - top * 16 / height);
    for (intptr_t t = top + 1; bits != end; bits += stride, ++t) {
      const auto row = target.RowAt(rowStart);
      for (intptr_t byte = 0; byte < rowBytes; ++byte) {
        for (uint_fast32_t list = kLitColumns.columns[bits[byte]]; list != 0; list >>= 4) {
          const intptr_t k = left + 8 * byte + static_cast<intptr_t>(list & 7);
          const uint8_t colour = static_cast<uint8_t>(rowColour - (advance == 8 || advance <= 0 ? k : k * 8 / advance));
          switch (style) {
            case GlyphStyle::kQuad:
              row.Put(2 * k, 0, colour);
              row.Put(2 * k + 1, 0, colour);
              row.Put(2 * k, 1, colour);
              row.Put(2 * k + 1, 1, colour);
              break;
            case GlyphStyle::kDottedQuad:
              row.Put(2 * k, 0, colour);
              break;
            case GlyphStyle::kShadowed:
            case GlyphStyle::kItalic:
            case GlyphStyle::kMirrored: {
              const intptr_t lit = style == GlyphStyle::kMirrored ? rightEdge - k : k;
              row.Put(lit + 1, 1, 0);
              row.Put(lit, 0, colour);
              break;
            }
            case GlyphStyle::kFlat:
              row.Put(k, 0, base);
              break;
            case GlyphStyle::kBold:
              row.Put(k, 1, colour);
              row.Put(k, 0, colour);
              break;
          }
        }
      }
      // A quadruple glyph row covers two rows; the slant moves each glyph
      // row one column further left than the last.
      rowStart = target.Down(rowStart, scale);
      if (style == GlyphStyle::kItalic) rowStart = target.Right(rowStart, -1);
      rowColour = static_cast<uint8_t>(height == 16 ? rowColour - 1 : base - t * 16 / height);
    }
  }
}

template <GlyphStyle style, class Source, class Target>
void WalkGlyphs(Source& source, const Target& target, typename Target::Point pen, uint8_t base) {
  WalkGlyphsIn(StyleConstant<style>{}, source, target, pen, base);
}
