// SPDX-License-Identifier: Zlib
#pragma once

// Lays out a parsed font in the one malloc block tfx_font_free releases. A
// parser first counts what the file holds (glyphs, bitmap bytes, mappings,
// code points of sequences), starts the font with those counts, fills it
// and finishes it.

#include <stddef.h>
#include <stdint.h>

#include "font_data.h"
#include "textfx/textfx.h"

// The most one font may take (textfx.h): far above the largest real bitmap
// font (a full-plane 32 x 32 font is 8 MiB).
const size_t kMaxFontBytes = TFX_FONT_MAX_BYTES;

struct FontBuilder {
  tfx_font* font;
  uint8_t* glyphs;
  GlyphMetrics* metrics;  // null for fixed cells
  size_t bitmapBytes;     // the bytes at glyphs
  FontMapping* map;
  uint32_t* pool;
  size_t mapCapacity;
  size_t poolCapacity;
  size_t poolUsed;
};

// Allocates the block for width x height cells (each 1 to kMaxGlyphSide),
// glyphCount glyphs (at least 1, all unlit), mapCapacity mappings and
// poolCapacity code points of sequences past their first. False with
// *error set to TFX_ERROR_CELL_SIZE, TFX_ERROR_MALFORMED (no glyphs),
// TFX_ERROR_TOO_LARGE (over kMaxFontBytes) or TFX_ERROR_MEMORY (malloc
// failed).
bool StartFont(FontBuilder* builder, unsigned width, unsigned height, size_t glyphCount,
               size_t mapCapacity, size_t poolCapacity, int* error);

// The same for a font whose glyphs have metrics: a line height of 1 to
// kMaxGlyphSide, glyphCount metrics (all 0) and bitmapBytes of bitmaps
// (all 0), which the parser fills.
bool StartPlacedFont(FontBuilder* builder, unsigned lineHeight, size_t glyphCount, size_t bitmapBytes,
                     size_t mapCapacity, size_t poolCapacity, int* error);

// Sets glyph g's metrics (font_data.h), its bitmap at offset into the
// bitmap bytes, stride bytes a row. A negative advance is taken as 0.
// False, setting nothing, where a side passes kMaxGlyphSide or an offset
// from the pen twice that: TFX_ERROR_CELL_SIZE. FinishFont checks the
// bitmap against the bytes.
bool SetGlyph(FontBuilder* builder, size_t glyph, long left, long top, long width, long height,
              long advance, size_t offset, size_t stride);

// Maps codes[0..count) (count 1 to kMaxSequence: one code point, or a
// sequence) to glyph. False for another count, or when the counted capacity
// is exhausted, which a parser whose count and fill passes disagree would
// cause.
bool AddMapping(FontBuilder* builder, const uint32_t* codes, size_t count, uint32_t glyph);

// Checks every glyph's metrics against the bounds of font_data.h and its
// bitmap against the bitmap bytes, works out the widest advance and the
// envelope, sorts the map for lookup, picks the replacement glyph and hands
// the font over; the builder is spent. Null with *error set
// (TFX_ERROR_CELL_SIZE, TFX_ERROR_MALFORMED) after freeing the font.
tfx_font* FinishFont(FontBuilder* builder, int* error);

// Frees a started font after a failure in its fill pass.
void AbandonFont(FontBuilder* builder);
