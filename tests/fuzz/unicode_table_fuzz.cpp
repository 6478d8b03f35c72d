// SPDX-License-Identifier: Zlib
// A PSF2 font's Unicode table and the lookup of text through it, against a
// lookup that tries every mapping in turn.
//
// Input: byte 0 gives the glyph count (1 to 64, each 8 x 1), bytes 1 and 2
// the table's length (little-endian, cut to what follows); then the table,
// then the text.
//
// What must hold: no read outside the input or the font; the map in the
// order font_data.h gives (the lookup bisects it), every sequence inside
// the pool; each character of the text maps to the glyph, and takes the
// bytes, that the longest sequence of the map it begins with gives (the
// lowest glyph among equals), as trying every mapping finds.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "font_data.h"
#include "textfx/textfx.h"
#include "utf8.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "unicode_table_fuzz: %s\n", what);
  abort();
}

bool InOrder(const tfx_font& font, const FontMapping& a, const FontMapping& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.extra != b.extra) return a.extra > b.extra;
  for (uint32_t i = 0; i < a.extra; ++i) {
    const uint32_t x = font.sequencePool[a.sequence + i], y = font.sequencePool[b.sequence + i];
    if (x != y) return x < y;
  }
  return a.glyph <= b.glyph;
}

// Every mapping tried: the glyph of the longest that the text at *at
// begins with (the lowest glyph among those as long), moving *at past it.
uint32_t EveryMapping(const tfx_font& font, const uint8_t** at, const uint8_t* end) {
  const uint32_t first = DecodeUtf8(at, end);
  std::vector<uint32_t> next;
  std::vector<const uint8_t*> after;
  for (const uint8_t* p = *at; p != end && next.size() < kMaxSequence;) {
    next.push_back(DecodeUtf8(&p, end));
    after.push_back(p);
  }
  const FontMapping* best = nullptr;
  for (uint32_t i = 0; i < font.mapCount; ++i) {
    const FontMapping& m = font.map[i];
    if (m.first != first || m.extra > next.size()) continue;
    if (m.extra && memcmp(font.sequencePool + m.sequence, next.data(), m.extra * sizeof(uint32_t)) != 0) continue;
    if (!best || m.extra > best->extra || (m.extra == best->extra && m.glyph < best->glyph)) best = &m;
  }
  if (best && best->extra) *at = after[best->extra - 1];
  const uint32_t glyph = best ? best->glyph : 0xFFFFFFFF;
  if (glyph < font.glyphCount) return glyph;
  return font.replacement < font.glyphCount ? font.replacement : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t glyphs = 1 + data[0] % 64;
  size_t tableBytes = data[1] | size_t{data[2]} << 8;
  if (tableBytes > size - 3) tableBytes = size - 3;
  const uint8_t* table = data + 3;
  const uint8_t* text = table + tableBytes;
  const uint8_t* end = data + size;

  const uint32_t header[8] = {0x864AB572, 0, 32, 1, glyphs, 1, 1, 8};
  std::vector<uint8_t> file(sizeof header + glyphs, 0x80);
  memcpy(file.data(), header, sizeof header);
  file.insert(file.end(), table, table + tableBytes);
  int error = 0;
  tfx_font* font = tfx_font_load(file.data(), file.size(), &error);
  if (!font) return 0;
  // The map as a table's font has it only when the table is kept: a font
  // without one maps as codepage 437, which this target does not check.
  if (font->mapCount == 0) {
    tfx_font_free(font);
    return 0;
  }
  for (uint32_t i = 0; i < font->mapCount; ++i) {
    const FontMapping& m = font->map[i];
    Require(m.glyph < font->glyphCount, "a mapping past the glyphs");
    Require(m.extra < kMaxSequence, "a sequence longer than kMaxSequence");
    if (m.extra) {
      volatile uint32_t last = font->sequencePool[m.sequence + m.extra - 1];
      (void)last;
    }
    if (i + 1 < font->mapCount) Require(InOrder(*font, m, font->map[i + 1]), "the map out of order");
  }
  for (const uint8_t* at = text; at != end;) {
    const uint8_t* expectedAt = at;
    const uint32_t expected = EveryMapping(*font, &expectedAt, end);
    const uint32_t found = FindGlyph(font, &at, end);
    Require(found == expected, "a glyph other than the longest mapping's");
    Require(at == expectedAt, "past other bytes than the longest mapping's");
  }
  tfx_font_free(font);
  return 0;
}
