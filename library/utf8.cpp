// SPDX-License-Identifier: Zlib
#include "utf8.h"

#include "codepage437_table.h"

namespace {

const uint32_t kReplacementCharacter = 0xFFFD;
const uint32_t kNoGlyph = 0xFFFFFFFF;

// The byte of codepage 437 that shows code point, or kNoGlyph. Printable
// ASCII is itself; U+0020 is 20h, not the blank 00h.
uint32_t Codepage437Glyph(uint32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return codePoint;
  for (uint32_t byte = 1; byte < 256; ++byte)
    if (kCodepage437[byte] == codePoint) return byte;
  return kNoGlyph;
}

// Whether the text at *at goes on with the count code points of sequence;
// if so, moves *at past them.
bool Continues(const uint32_t* sequence, uint32_t count, const uint8_t** at, const uint8_t* end) {
  const uint8_t* next = *at;
  for (uint32_t i = 0; i < count; ++i) {
    if (next == end || DecodeUtf8(&next, end) != sequence[i]) return false;
  }
  *at = next;
  return true;
}

uint32_t MappedGlyph(const tfx_font* font, uint32_t first, const uint8_t** at, const uint8_t* end) {
  // The first entry for first: the map is sorted by it, longest sequence
  // first among equals.
  uint32_t low = 0;
  uint32_t high = font->mapCount;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (font->map[middle].first < first)
      low = middle + 1;
    else
      high = middle;
  }
  for (uint32_t i = low; i < font->mapCount && font->map[i].first == first; ++i) {
    const FontMapping& mapping = font->map[i];
    if (mapping.extra == 0 ||
        Continues(font->sequencePool + mapping.sequence, mapping.extra, at, end))
      return mapping.glyph;
  }
  return kNoGlyph;
}

}  // namespace

uint32_t DecodeUtf8(const uint8_t** at, const uint8_t* end) {
  const uint8_t* next = *at;
  const uint8_t lead = *next++;
  *at = next;
  if (lead < 0x80) return lead;
  // The continuation bytes allowed: 80h-BFh, narrowed for the second byte
  // after E0h (no overlong), EDh (no surrogate), F0h (no overlong) and F4h
  // (nothing past U+10FFFF).
  int more;
  uint32_t codePoint;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    codePoint = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    codePoint = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementCharacter;
  }
  for (; more > 0; --more) {
    if (next == end || *next < low || *next > high) {
      *at = next;
      return kReplacementCharacter;
    }
    codePoint = codePoint << 6 | (*next++ & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  *at = next;
  return codePoint;
}

uint32_t FindGlyph(const tfx_font* font, const uint8_t** at, const uint8_t* end) {
  const uint32_t first = DecodeUtf8(at, end);
  const uint32_t glyph =
      font->mapCount == 0 ? Codepage437Glyph(first) : MappedGlyph(font, first, at, end);
  if (glyph < font->glyphCount) return glyph;
  return font->replacement < font->glyphCount ? font->replacement : 0;
}
