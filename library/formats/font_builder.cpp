// SPDX-License-Identifier: Zlib
#include "font_builder.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "textfx/textfx.h"

namespace {

size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// The order font_data.h gives the map.
struct Precedes {
  const uint32_t* pool;
  bool operator()(const FontMapping& a, const FontMapping& b) const {
    if (a.first != b.first) return a.first < b.first;
    if (a.extra != b.extra) return a.extra > b.extra;
    const uint32_t* restA = pool + a.sequence;
    const uint32_t* restB = pool + b.sequence;
    for (uint32_t i = 0; i < a.extra; ++i) {
      if (restA[i] != restB[i]) return restA[i] < restB[i];
    }
    return a.glyph < b.glyph;
  }
};

// The glyph a single code point maps to, or -1: the first entry of code
// past its sequences.
long LookUp(const tfx_font* font, uint32_t code) {
  const FontMapping* end = font->map + font->mapCount;
  const FontMapping* entry = std::lower_bound(font->map, end, code, [](const FontMapping& m, uint32_t c) {
    return m.first < c || (m.first == c && m.extra > 0);
  });
  return entry != end && entry->first == code ? static_cast<long>(entry->glyph) : -1;
}

}  // namespace

bool StartFont(FontBuilder* builder, unsigned width, unsigned height, size_t glyphCount,
               size_t mapCapacity, size_t poolCapacity, int* error) {
  *builder = FontBuilder{};
  if (width < 1 || width > kMaxCell || height < 1 || height > kMaxCell) {
    *error = TFX_ERROR_CELL_SIZE;
    return false;
  }
  if (glyphCount == 0) {
    *error = TFX_ERROR_MALFORMED;
    return false;
  }
  const size_t rowBytes = (width + 7) / 8;
  const size_t glyphBytes = rowBytes * height;
  // Each count is checked against the cap on its own first, so that no
  // product or sum below can wrap.
  if (glyphCount > kMaxFontBytes / glyphBytes || mapCapacity > kMaxFontBytes / sizeof(FontMapping) ||
      poolCapacity > kMaxFontBytes / sizeof(uint32_t) || glyphCount > UINT32_MAX) {
    *error = TFX_ERROR_MEMORY;
    return false;
  }
  const size_t mapOffset = AlignUp(sizeof(tfx_font), alignof(FontMapping));
  const size_t poolOffset = AlignUp(mapOffset + mapCapacity * sizeof(FontMapping), alignof(uint32_t));
  const size_t glyphOffset = poolOffset + poolCapacity * sizeof(uint32_t);
  const size_t total = glyphOffset + glyphCount * glyphBytes;
  if (total > kMaxFontBytes) {
    *error = TFX_ERROR_MEMORY;
    return false;
  }
  uint8_t* block = static_cast<uint8_t*>(calloc(1, total));
  if (!block) {
    *error = TFX_ERROR_MEMORY;
    return false;
  }
  tfx_font* font = reinterpret_cast<tfx_font*>(block);
  font->width = static_cast<uint8_t>(width);
  font->height = static_cast<uint8_t>(height);
  font->rowBytes = static_cast<uint8_t>(rowBytes);
  font->glyphCount = static_cast<uint32_t>(glyphCount);
  builder->font = font;
  builder->map = reinterpret_cast<FontMapping*>(block + mapOffset);
  builder->pool = reinterpret_cast<uint32_t*>(block + poolOffset);
  builder->glyphs = block + glyphOffset;
  builder->mapCapacity = mapCapacity;
  builder->poolCapacity = poolCapacity;
  font->glyphs = builder->glyphs;
  font->map = builder->map;
  font->sequencePool = builder->pool;
  return true;
}

uint8_t* GlyphRow(FontBuilder* builder, size_t glyph, unsigned row) {
  const tfx_font* font = builder->font;
  return builder->glyphs + (glyph * font->height + row) * font->rowBytes;
}

void LightPixel(FontBuilder* builder, size_t glyph, long column, long row) {
  const tfx_font* font = builder->font;
  if (glyph >= font->glyphCount || column < 0 || column >= font->width || row < 0 ||
      row >= font->height) {
    return;
  }
  GlyphRow(builder, glyph, static_cast<unsigned>(row))[column / 8] |=
      static_cast<uint8_t>(0x80u >> (column % 8));
}

bool AddMapping(FontBuilder* builder, const uint32_t* codes, size_t count, uint32_t glyph) {
  tfx_font* font = builder->font;
  if (count == 0 || count > kMaxSequence || font->mapCount >= builder->mapCapacity ||
      count - 1 > builder->poolCapacity - builder->poolUsed) {
    return false;
  }
  FontMapping& entry = builder->map[font->mapCount++];
  entry.first = codes[0];
  entry.glyph = glyph;
  entry.sequence = static_cast<uint32_t>(builder->poolUsed);
  entry.extra = static_cast<uint32_t>(count - 1);
  memcpy(builder->pool + builder->poolUsed, codes + 1, (count - 1) * sizeof(uint32_t));
  builder->poolUsed += count - 1;
  return true;
}

tfx_font* FinishFont(FontBuilder* builder) {
  tfx_font* font = builder->font;
  // Most formats list their codes in order already.
  const Precedes order{builder->pool};
  if (!std::is_sorted(builder->map, builder->map + font->mapCount, order)) {
    std::sort(builder->map, builder->map + font->mapCount, order);
  }
  long replacement = -1;
  if (font->mapCount == 0) {
    // Codepage 437 has no U+FFFD; its "?" is code 63.
    if (font->glyphCount > '?') replacement = '?';
  } else {
    replacement = LookUp(font, 0xFFFD);
    if (replacement < 0) replacement = LookUp(font, '?');
  }
  font->replacement = replacement < 0 ? 0 : static_cast<uint32_t>(replacement);
  *builder = FontBuilder{};
  return font;
}

void AbandonFont(FontBuilder* builder) {
  free(builder->font);
  *builder = FontBuilder{};
}
