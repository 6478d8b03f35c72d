// SPDX-License-Identifier: Zlib
// The font parser over any bytes: every format's reader, told by content.
//
// Input: the file, as it is.
//
// What must hold: no read outside the input (the sanitizer's to see, since
// libFuzzer hands over a block of exactly the input's size); a refusal has
// an error code of the header's list; a font keeps its layout's promises —
// a cell of 1 to 32 pixels each way, padding bits clear, the map sorted
// with its glyphs and sequences inside the block, the replacement a glyph.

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

void CheckFont(const tfx_font& font) {
  Require(font.width >= 1 && font.width <= 32 && font.height >= 1 && font.height <= 32,
          "a cell outside 1 to 32");
  Require(font.rowBytes == (font.width + 7) / 8, "wrong row bytes");
  Require(font.glyphCount >= 1, "no glyphs");
  Require(font.replacement < font.glyphCount, "the replacement is no glyph");
  const uint8_t padding = static_cast<uint8_t>(0xFFu >> (font.width % 8 ? font.width % 8 : 8));
  const size_t rows = size_t{font.glyphCount} * font.height;
  for (size_t row = 0; row < rows; ++row) {
    Require((font.glyphs[row * font.rowBytes + font.rowBytes - 1] & padding) == 0,
            "a bit past the width is lit");
  }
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
    Require(error >= TFX_ERROR_ARGUMENT && error <= TFX_ERROR_MEMORY, "a refusal without its code");
  }
  return 0;
}
