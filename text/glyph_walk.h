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
// Placement, for a font of W x H pixels: the pen is the top-left corner of
// the first character's cell, and each character starts one advance right of
// the last (W, 2W in the quadruple styles). Glyph row r lies r rows below the
// pen (2r in the quadruple styles); in the italic style it starts r columns
// left of its upright place. In the mirrored style glyph column k lands in
// column W-1-k of the cell. A line break moves the pen one line height down
// (H, 2H in the quadruple styles), back to the column where the walk began.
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
// Every other write has colour (base - 16r/H - 8k/W) mod 256 for glyph row r
// and glyph column k, each quotient rounded down: the ramp an 8x16 cell
// steps once a row and once a column, spread over any other cell so that
// every font height and width shows the whole ramp once.

#include <stdint.h>

enum class GlyphStyle : uint8_t { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

// The rows of one glyph to walk, from the top, rowBytes bytes each, bit 7 of
// a row's first byte its leftmost column. Rows past count are unlit and not
// read; count may be 0 (with rows null).
struct GlyphRows {
  const uint8_t* rows;
  uint16_t count;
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

// The source:
//   intptr_t Width(), Height(), RowBytes()   the font's cell and row size
//   GlyphStep Next(GlyphRows* glyph)          the next glyph, line break or end
//   static constexpr bool kLineBreaks         whether Next ever gives a line
//                                             break; a one-line source's walk
//                                             keeps no line start
// The target, with a copyable position type Point:
//   Point Right(Point p, intptr_t columns), Point Down(Point p, intptr_t rows)
//   RowAt(Point p)   a writer for the glyph row whose column 0 is at p, with
//                    Put(intptr_t columns, intptr_t rows, uint8_t colour),
//                    rows 0 or 1, relative to p
template <GlyphStyle style, class Source, class Target>
void WalkGlyphs(Source& source, const Target& target, typename Target::Point pen, uint8_t base) {
  typedef typename Target::Point Point;
  const intptr_t width = source.Width();
  const intptr_t height = source.Height();
  const intptr_t rowBytes = source.RowBytes();
  const intptr_t advance = IsQuadruple(style) ? 2 * width : width;
  const intptr_t lineHeight = IsQuadruple(style) ? 2 * height : height;
  const intptr_t rightEdge = width - 1;
  Point line = pen;
  Point cell = pen;
  GlyphRows glyph;
  for (;;) {
    const GlyphStep step = source.Next(&glyph);
    if (step == GlyphStep::kEnd) return;
    if (Source::kLineBreaks && step == GlyphStep::kLineBreak) {
      line = target.Down(line, lineHeight);
      cell = line;
      continue;
    }
    Point rowStart = cell;
    cell = target.Right(cell, advance);
    const uint8_t* bits = glyph.rows;
    const uint8_t* const end = bits + glyph.count * rowBytes;
    for (intptr_t r = 0; bits != end; bits += rowBytes, ++r) {
      const uint8_t rowColour = static_cast<uint8_t>(base - r * 16 / height);
      const auto row = target.RowAt(rowStart);
      for (intptr_t byte = 0; byte < rowBytes; ++byte) {
        for (uint_fast32_t list = kLitColumns.columns[bits[byte]]; list != 0; list >>= 4) {
          const intptr_t k = 8 * byte + static_cast<intptr_t>(list & 7);
          const uint8_t colour = static_cast<uint8_t>(rowColour - (width == 8 ? k : k * 8 / width));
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
      rowStart = target.Down(rowStart, IsQuadruple(style) ? 2 : 1);
      if (style == GlyphStyle::kItalic) rowStart = target.Right(rowStart, -1);
    }
  }
}
