// SPDX-License-Identifier: Zlib
#pragma once

// A loaded font as the library keeps it: one malloc block holding this
// struct, the glyph bitmaps, their metrics and the Unicode table, so
// tfx_font_free is one free(). Read-only once made.
//
// Two layouts. A font of fixed cells (PSF, the raw tables, the built-in
// fonts) has no metrics: glyph g is the cell at g * height * rowBytes, at
// the pen, one width wide in advance. Any other font (BDF, PCF, FreeType's)
// gives each glyph its own bitmap, offsets from the pen and advance, in
// metrics[g]. The bitmaps are kept as the file lays them out where that is
// drawable as it is (a PCF's rows, padded), so a load indexes the file and
// copies its bitmap data once, and a glyph is decoded only as it is drawn.

#include <stddef.h>
#include <stdint.h>

// The most code points one mapping holds, its first included: real tables
// pair a letter with a mark or two.
const unsigned kMaxSequence = 16;

// The largest glyph bitmap side, advance and line height a font may have,
// in pixels. Far above any bitmap font's (spleen's largest is 32 x 64) and
// what FreeType makes at the largest --size; a file that says more is
// refused (TFX_ERROR_CELL_SIZE) rather than trusted.
const unsigned kMaxGlyphSide = 512;

// A code point, or a sequence of them (a letter and its combining marks),
// that draws one glyph.
struct FontMapping {
  uint32_t first;      // the first code point
  uint32_t glyph;      // index into the glyphs
  uint32_t sequence;   // index of the rest of the sequence in sequencePool
  uint32_t extra;      // code points after first, below kMaxSequence; 0 for a
                       // single code point
};

// One glyph of a font with metrics. Its bitmap is height rows, stride bytes
// apart, from glyphs + offset; bit 7 of a row's first byte is its leftmost
// column, bits past width are 0.
struct GlyphMetrics {
  uint32_t offset;
  int16_t left;      // columns from the pen to the bitmap's column 0
  int16_t top;       // rows from the line's top row to the bitmap's row 0
  uint16_t width;    // 0 to kMaxGlyphSide
  uint16_t height;   // 0 to kMaxGlyphSide
  uint16_t advance;  // 0 to kMaxGlyphSide
  uint16_t stride;   // at least (width + 7) / 8
};

struct tfx_font {
  // The widest advance and the line height, 1 to kMaxGlyphSide; a font of
  // fixed cells' cell.
  uint16_t width;
  uint16_t height;
  uint8_t rowBytes;    // fixed cells: (width + 7) / 8; 0 with metrics
  uint32_t glyphCount; // at least 1
  // Fixed cells: glyphCount * height * rowBytes bytes, glyph g's row r at
  // (g * height + r) * rowBytes, bits past width 0. With metrics: the
  // bitmaps metrics[] point into.
  const uint8_t* glyphs;
  // Sorted by first, then by extra descending (longest sequence first), then
  // by the rest of the sequence code point by code point, then by glyph: a
  // lookup tries the longest sequences first, and finds its match among the
  // sequences of one length by bisection, so a table of millions of
  // sequences on one letter costs each character a few dozen steps. Without
  // a table (mapCount 0) code points map as codepage 437 to glyphs 0 to 255.
  uint32_t mapCount;
  const FontMapping* map;
  const uint32_t* sequencePool;
  // The glyph for a character the font lacks: its U+FFFD, else its "?",
  // else glyph 0.
  uint32_t replacement;
  // glyphCount entries, or null for fixed cells.
  const GlyphMetrics* metrics;
  // How far any glyph's bitmap reaches outside its own advance (left of
  // the pen or right of the advance) and above or below the line, in
  // pixels: the envelope a caller's picture must have around the cells for
  // every write to land inside it. 0 for fixed cells.
  uint16_t overhang;
  uint16_t above;
  uint16_t below;
};

// Makes a font from a file's bytes (every format the library reads, told by
// content), in one malloc block. Returns null and sets *error (a TFX_ERROR_
// code) on failure; never reads outside bytes[0..size).
tfx_font* ParseFont(const uint8_t* bytes, size_t size, int* error);
