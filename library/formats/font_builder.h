// SPDX-License-Identifier: Zlib
#pragma once

// Lays out a parsed font in the one malloc block tfx_font_free releases. A
// parser first counts what the file holds (glyphs, mappings, code points of
// sequences), starts the font with those counts, fills it and finishes it.

#include <stddef.h>
#include <stdint.h>

#include "font_data.h"

// The most one font may take: far above the largest real bitmap font (a
// full-plane 32 x 32 font is 8 MiB), and low enough that a hostile header
// cannot make a load take the machine's memory.
const size_t kMaxFontBytes = size_t{64} << 20;
const unsigned kMaxCell = 32;

struct FontBuilder {
  tfx_font* font;
  uint8_t* glyphs;
  FontMapping* map;
  uint32_t* pool;
  size_t mapCapacity;
  size_t poolCapacity;
  size_t poolUsed;
};

// Allocates the block for width x height cells (each 1 to 32), glyphCount
// glyphs (at least 1, all unlit), mapCapacity mappings and poolCapacity code
// points of sequences past their first. False with *error set to
// TFX_ERROR_CELL_SIZE, TFX_ERROR_MALFORMED (no glyphs) or TFX_ERROR_MEMORY
// (over kMaxFontBytes, or malloc failed).
bool StartFont(FontBuilder* builder, unsigned width, unsigned height, size_t glyphCount,
               size_t mapCapacity, size_t poolCapacity, int* error);

// Glyph g's row r, rowBytes bytes, bit 7 of the first the leftmost column.
// g and r must be in range.
uint8_t* GlyphRow(FontBuilder* builder, size_t glyph, unsigned row);

// Lights the pixel at (column, row) of glyph g; a pixel outside the cell is
// left out, so a glyph that overhangs its cell is clipped to it, and so is
// a glyph past the count.
void LightPixel(FontBuilder* builder, size_t glyph, long column, long row);

// Maps codes[0..count) (count 1 to kMaxSequence: one code point, or a
// sequence) to glyph. False for another count, or when the counted capacity
// is exhausted, which a parser whose count and fill passes disagree would
// cause.
bool AddMapping(FontBuilder* builder, const uint32_t* codes, size_t count, uint32_t glyph);

// Sorts the map for lookup, picks the replacement glyph and hands the font
// over; the builder is spent.
tfx_font* FinishFont(FontBuilder* builder);

// Frees a started font after a failure in its fill pass.
void AbandonFont(FontBuilder* builder);
