// SPDX-License-Identifier: Zlib
// The font parser over any bytes: every format's reader, told by content.
//
// Input: the file, as it is.
//
// What must hold: no read outside the input (the sanitizer's to see, since
// libFuzzer hands over a block of exactly the input's size); a refusal has
// an error code of the header's list; a font keeps its layout's promises —
// a cell or glyphs of at most kMaxGlyphSide pixels each way, every bitmap
// inside the block with its padding bits clear, the envelope around every
// glyph, the map sorted with its glyphs and sequences inside the block, the
// replacement a glyph.

#include <stdio.h>
#include <stdlib.h>

#include "font_data.h"
#include "textfx/textfx.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "font_fuzz: %s\n", what);
  abort();
}

// A font of fixed cells.
void CheckCells(const tfx_font& font) {
  Require(font.width >= 1 && font.width <= kMaxGlyphSide && font.height >= 1 && font.height <= kMaxGlyphSide,
          "a cell outside 1 to kMaxGlyphSide");
  Require(font.rowBytes == (font.width + 7) / 8, "wrong row bytes");
  const uint8_t padding = static_cast<uint8_t>(0xFFu >> (font.width % 8 ? font.width % 8 : 8));
  const size_t rows = size_t{font.glyphCount} * font.height;
  for (size_t row = 0; row < rows; ++row) {
    Require((font.glyphs[row * font.rowBytes + font.rowBytes - 1] & padding) == 0,
            "a bit past the width is lit");
  }
}

// A font with metrics: each glyph's bitmap read whole (under the sanitizer,
// inside the block), its padding clear, inside the envelope.
void CheckMetrics(const tfx_font& font) {
  Require(font.height >= 1 && font.height <= kMaxGlyphSide, "a line height outside 1 to kMaxGlyphSide");
  Require(font.width >= 1 && font.width <= kMaxGlyphSide, "a widest advance outside 1 to kMaxGlyphSide");
  for (uint32_t g = 0; g < font.glyphCount; ++g) {
    const GlyphMetrics& m = font.metrics[g];
    Require(m.advance <= font.width, "an advance past the widest");
    Require(m.width <= kMaxGlyphSide && m.height <= kMaxGlyphSide, "a glyph past kMaxGlyphSide");
    if (m.width == 0 || m.height == 0) continue;
    Require(-m.left <= font.overhang && m.left + m.width - m.advance <= font.overhang, "a glyph past the overhang");
    Require(-m.top <= font.above && m.top + m.height - font.height <= font.below, "a glyph past the envelope");
    const unsigned rowBytes = (m.width + 7u) / 8;
    const uint8_t padding = static_cast<uint8_t>(0xFFu >> (m.width % 8 ? m.width % 8 : 8));
    for (unsigned y = 0; y < m.height; ++y) {
      const uint8_t* row = font.glyphs + m.offset + size_t{y} * m.stride;
      volatile uint8_t first = row[0];
      (void)first;
      Require((row[rowBytes - 1] & padding) == 0, "a bit past a glyph's width is lit");
    }
  }
}

void CheckFont(const tfx_font& font) {
  Require(font.glyphCount >= 1, "no glyphs");
  Require(font.replacement < font.glyphCount, "the replacement is no glyph");
  if (font.metrics)
    CheckMetrics(font);
  else
    CheckCells(font);
  // The sequences fill the pool, each in a range of its own.
  uint64_t pooled = 0;
  for (uint32_t i = 0; i < font.mapCount; ++i) pooled += font.map[i].extra;
  for (uint32_t i = 0; i < font.mapCount; ++i) {
    const FontMapping& m = font.map[i];
    Require(m.glyph < font.glyphCount, "a mapping to no glyph");
    Require(uint64_t{m.sequence} + m.extra <= pooled, "a sequence outside the pool");
    if (m.extra) {
      // Read under the sanitizer: inside the block.
      volatile uint32_t last = font.sequencePool[m.sequence + m.extra - 1];
      (void)last;
    }
    if (i > 0) {
      const FontMapping& p = font.map[i - 1];
      Require(p.first < m.first || (p.first == m.first && p.extra >= m.extra), "map out of order");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int error = -1;
  tfx_font* font = ParseFont(data, size, &error);
  if (font) {
    Require(error == TFX_OK, "a font with an error");
    CheckFont(*font);
    free(font);
  } else {
    Require(error >= TFX_ERROR_ARGUMENT && error <= TFX_ERROR_TOO_LARGE, "a refusal without its code");
  }
  return 0;
}
