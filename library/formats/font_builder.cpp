// SPDX-License-Identifier: Zlib
#include "font_builder.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "textfx/textfx.h"

namespace {

// Lays a font and all its arrays out in one malloc block and fills it through a FontBuilder.
// StartFont or StartPlacedFont checks the sizes and calls Allocate, then SetGlyph and AddMapping
// write into the block, and FinishFont checks the metrics, sorts the map and hands the block over.
// The builder's capacities and poolUsed bound the writes to the map and the pool. After a failed
// fill the caller passes the builder to AbandonFont; FinishFont does so itself when the metrics
// fail.
size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// The order font_data.h gives the map.
struct Precedes {
  const uint32_t* pool;
  bool operator()(const FontMapping& a, const FontMapping& b) const {
    if (a.first != b.first) return a.first < b.first;
    // Longer sequences come first within a code point, so a scan forward from its first entry
    // meets the longest candidate before any shorter one, and the plain mapping last.
    if (a.extra != b.extra) return a.extra > b.extra;
    const uint32_t* restA = pool + a.sequence;
    const uint32_t* restB = pool + b.sequence;
    for (uint32_t i = 0; i < a.extra; ++i) {
      if (restA[i] != restB[i]) return restA[i] < restB[i];
    }
    // Duplicates are ordered by glyph, so the result doesn't depend on the order of the input, and
    // LookUp finds the lowest glyph.
    return a.glyph < b.glyph;
  }
};

// The glyph a single code point maps to, or -1: the first entry of code
// past its sequences.
long LookUp(const tfx_font* font, uint32_t code) {
  const FontMapping* end = font->map + font->mapCount;
  // Needs the map sorted by Precedes. Entries of code with extra above 0 count as less than code:
  // with A+2, A+0, B+0 in the map, a search for A lands on the second entry.
  const FontMapping* entry = std::lower_bound(font->map, end, code, [](const FontMapping& m, uint32_t c) {
    return m.first < c || (m.first == c && m.extra > 0);
  });
  // A code that only starts sequences lands on the next code's entry or on end, and so gives -1.
  return entry != end && entry->first == code ? static_cast<long>(entry->glyph) : -1;
}

// The block: the struct, the map, the sequence pool, the metrics, then the
// bitmaps, each aligned for its type.
bool Allocate(FontBuilder* builder, size_t glyphCount, size_t metricCount, size_t bitmapBytes,
              size_t mapCapacity, size_t poolCapacity, int* error) {
  *builder = FontBuilder{};
  if (glyphCount == 0) {
    *error = TFX_ERROR_MALFORMED;
    return false;
  }
  // Each count is checked against the cap on its own first, so that no
  // product or sum below can wrap.
  if (bitmapBytes > kMaxFontBytes || mapCapacity > kMaxFontBytes / sizeof(FontMapping) ||
      poolCapacity > kMaxFontBytes / sizeof(uint32_t) || metricCount > kMaxFontBytes / sizeof(GlyphMetrics) ||
      glyphCount > UINT32_MAX) {
    *error = TFX_ERROR_TOO_LARGE;
    return false;
  }
  const size_t mapOffset = AlignUp(sizeof(tfx_font), alignof(FontMapping));
  const size_t poolOffset = AlignUp(mapOffset + mapCapacity * sizeof(FontMapping), alignof(uint32_t));
  const size_t metricOffset = AlignUp(poolOffset + poolCapacity * sizeof(uint32_t), alignof(GlyphMetrics));
  const size_t glyphOffset = AlignUp(metricOffset + metricCount * sizeof(GlyphMetrics), 8);
  const size_t total = glyphOffset + bitmapBytes;
  if (total > kMaxFontBytes) {
    *error = TFX_ERROR_TOO_LARGE;
    return false;
  }
  // Only the struct, the metrics and the bitmaps need to start as zeros;
  // the map and the pool are written before they are read.
  uint8_t* block = static_cast<uint8_t*>(malloc(total));
  if (!block) {
    *error = TFX_ERROR_MEMORY;
    return false;
  }
  // mapCount must start at 0, as AddMapping takes it for the next free entry.
  memset(block, 0, sizeof(tfx_font));
  memset(block + metricOffset, 0, total - metricOffset);
  tfx_font* font = reinterpret_cast<tfx_font*>(block);
  font->glyphCount = static_cast<uint32_t>(glyphCount);
  builder->font = font;
  builder->map = reinterpret_cast<FontMapping*>(block + mapOffset);
  builder->pool = reinterpret_cast<uint32_t*>(block + poolOffset);
  // FinishFont tells the two kinds of font apart by this pointer being null.
  builder->metrics = metricCount ? reinterpret_cast<GlyphMetrics*>(block + metricOffset) : nullptr;
  builder->glyphs = block + glyphOffset;
  builder->bitmapBytes = bitmapBytes;
  builder->mapCapacity = mapCapacity;
  builder->poolCapacity = poolCapacity;
  font->glyphs = builder->glyphs;
  font->map = builder->map;
  font->sequencePool = builder->pool;
  font->metrics = builder->metrics;
  return true;
}

}  // namespace

bool StartFont(FontBuilder* builder, unsigned width, unsigned height, size_t glyphCount,
               size_t mapCapacity, size_t poolCapacity, int* error) {
  *builder = FontBuilder{};
  if (width < 1 || width > kMaxGlyphSide || height < 1 || height > kMaxGlyphSide) {
    *error = TFX_ERROR_CELL_SIZE;
    return false;
  }
  const size_t rowBytes = (width + 7) / 8;
  const size_t glyphBytes = rowBytes * height;
  // Dividing the cap avoids a product that could wrap. glyphBytes is at least 1 here, since both
  // sides are.
  if (glyphCount > kMaxFontBytes / glyphBytes) {
    *error = TFX_ERROR_TOO_LARGE;
    return false;
  }
  if (!Allocate(builder, glyphCount, 0, glyphCount * glyphBytes, mapCapacity, poolCapacity, error)) return false;
  tfx_font* font = builder->font;
  font->width = static_cast<uint16_t>(width);
  font->height = static_cast<uint16_t>(height);
  font->rowBytes = static_cast<uint8_t>(rowBytes);
  return true;
}

bool StartPlacedFont(FontBuilder* builder, unsigned lineHeight, size_t glyphCount, size_t bitmapBytes,
                     size_t mapCapacity, size_t poolCapacity, int* error) {
  *builder = FontBuilder{};
  if (lineHeight < 1 || lineHeight > kMaxGlyphSide) {
    *error = TFX_ERROR_CELL_SIZE;
    return false;
  }
  if (!Allocate(builder, glyphCount, glyphCount, bitmapBytes, mapCapacity, poolCapacity, error)) return false;
  // The width stays 0 until SettleMetrics sets it from the widest advance.
  builder->font->height = static_cast<uint16_t>(lineHeight);
  return true;
}

bool SetGlyph(FontBuilder* builder, size_t glyph, long left, long top, long width, long height,
              long advance, size_t offset, size_t stride) {
  const long side = kMaxGlyphSide;
  if (width < 0 || width > side || height < 0 || height > side || advance > side || left < -2 * side ||
      left > 2 * side || top < -2 * side || top > 2 * side || offset > UINT32_MAX || stride > 0xFFFF) {
    return false;
  }
  // The caller keeps glyph below the glyphCount it started with, and uses this only after
  // StartPlacedFont.
  GlyphMetrics& m = builder->metrics[glyph];
  m.offset = static_cast<uint32_t>(offset);
  m.left = static_cast<int16_t>(left);
  m.top = static_cast<int16_t>(top);
  m.width = static_cast<uint16_t>(width);
  m.height = static_cast<uint16_t>(height);
  m.advance = static_cast<uint16_t>(advance < 0 ? 0 : advance);
  m.stride = static_cast<uint16_t>(stride);
  return true;
}

bool AddMapping(FontBuilder* builder, const uint32_t* codes, size_t count, uint32_t glyph) {
  tfx_font* font = builder->font;
  // Count is tested against 0 before 1 is taken from it, and poolUsed never passes poolCapacity,
  // so neither subtraction wraps. Three codes need two pool slots.
  if (count == 0 || count > kMaxSequence || font->mapCount >= builder->mapCapacity ||
      count - 1 > builder->poolCapacity - builder->poolUsed) {
    return false;
  }
  FontMapping& entry = builder->map[font->mapCount++];
  entry.first = codes[0];
  entry.glyph = glyph;
  // For a single code point this may equal poolCapacity, which does no harm: with extra 0 nothing
  // is read through it.
  entry.sequence = static_cast<uint32_t>(builder->poolUsed);
  entry.extra = static_cast<uint32_t>(count - 1);
  memcpy(builder->pool + builder->poolUsed, codes + 1, (count - 1) * sizeof(uint32_t));
  builder->poolUsed += count - 1;
  return true;
}

namespace {

// Checks a font with metrics and sets its width and envelope: TFX_OK or the
// failure.
int SettleMetrics(FontBuilder* builder) {
  tfx_font* font = builder->font;
  long widest = 0, overhang = 0, above = 0, below = 0;
  for (uint32_t g = 0; g < font->glyphCount; ++g) {
    const GlyphMetrics& m = builder->metrics[g];
    if (m.advance > widest) widest = m.advance;
    // A glyph without ink, such as a space, counts towards the widest advance but has no bitmap to
    // check.
    if (m.width == 0 || m.height == 0) continue;
    const size_t rowBytes = (m.width + 7u) / 8;
    // The order matters: a stride of at least rowBytes is not 0, so the division is defined, and
    // the division in turn keeps the last subtraction from wrapping. The last row needs only
    // rowBytes, not a full stride: 10 x 3 pixels at stride 4 take 4 * 2 + 2 = 10 bytes.
    if (m.stride < rowBytes || m.offset > builder->bitmapBytes ||
        (builder->bitmapBytes - m.offset) / m.stride < size_t{m.height} - 1 ||
        builder->bitmapBytes - m.offset - size_t{m.stride} * (m.height - 1u) < rowBytes) {
      return TFX_ERROR_MALFORMED;
    }
    // Ink past the advance. With left -2, width 9 and advance 6 it is 1 to the right and 2 to the
    // left, so overhang becomes 2.
    const long right = m.left + long{m.width} - m.advance;
    if (-m.left > overhang) overhang = -m.left;
    if (right > overhang) overhang = right;
    if (-m.top > above) above = -m.top;
    // Rows below the line: top 12 and height 6 in a line of 16 give 2.
    if (m.top + long{m.height} - font->height > below) below = m.top + long{m.height} - font->height;
  }
  if (widest < 1) return TFX_ERROR_CELL_SIZE;
  font->width = static_cast<uint16_t>(widest);
  font->overhang = static_cast<uint16_t>(overhang);
  font->above = static_cast<uint16_t>(above);
  font->below = static_cast<uint16_t>(below);
  return TFX_OK;
}

}  // namespace

tfx_font* FinishFont(FontBuilder* builder, int* error) {
  tfx_font* font = builder->font;
  if (builder->metrics) {
    // The code is held in a local until the font is freed and the builder cleared.
    if (int failure = SettleMetrics(builder)) {
      AbandonFont(builder);
      *error = failure;
      return nullptr;
    }
  }
  // Most formats list their codes in order already.
  const Precedes order{builder->pool};
  if (!std::is_sorted(builder->map, builder->map + font->mapCount, order)) {
    std::sort(builder->map, builder->map + font->mapCount, order);
  }
  long replacement = -1;
  // Without a map, the character code serves as the glyph number.
  if (font->mapCount == 0) {
    // Codepage 437 has no U+FFFD; its "?" is code 63.
    if (font->glyphCount > '?') replacement = '?';
  } else {
    replacement = LookUp(font, 0xFFFD);
    if (replacement < 0) replacement = LookUp(font, '?');
  }
  // Glyph 0 exists in any started font, since Allocate refuses a count of 0.
  font->replacement = replacement < 0 ? 0 : static_cast<uint32_t>(replacement);
  *builder = FontBuilder{};
  return font;
}

void AbandonFont(FontBuilder* builder) {
  // The struct sits at the start of the block, so this one call releases the map, pool, metrics
  // and bitmaps too.
  free(builder->font);
  *builder = FontBuilder{};
}
