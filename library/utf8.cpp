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

// The code points of the text that follow a character, decoded once as
// far as the longest sequence tried needs.
struct Following {
  const uint8_t* end;
  uint32_t count = 0;
  uint32_t codes[kMaxSequence];
  const uint8_t* after[kMaxSequence];  // the text past codes[i]

  // Whether the text holds count more code points from start.
  bool Reach(uint32_t wanted, const uint8_t* start) {
    if (wanted > kMaxSequence) return false;
    while (count < wanted) {
      const uint8_t* next = count == 0 ? start : after[count - 1];
      if (next == end) return false;
      codes[count] = DecodeUtf8(&next, end);
      after[count++] = next;
    }
    return true;
  }
};

// -1, 0 or 1 as the extra code points of mapping sort before, with or after
// codes[0..extra).
int Compare(const tfx_font* font, const FontMapping& mapping, const uint32_t* codes) {
  const uint32_t* rest = font->sequencePool + mapping.sequence;
  for (uint32_t i = 0; i < mapping.extra; ++i) {
    if (rest[i] != codes[i]) return rest[i] < codes[i] ? -1 : 1;
  }
  return 0;
}

uint32_t MappedGlyph(const tfx_font* font, uint32_t first, const uint8_t** at, const uint8_t* end) {
  // The entries of first, longest sequences first, each length's sorted by
  // their code points (font_data.h): one bisection finds a length's group,
  // another the text's sequence in it.
  const FontMapping* map = font->map;
  uint32_t low = 0, high = font->mapCount;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (map[middle].first < first)
      low = middle + 1;
    else
      high = middle;
  }
  Following following;
  following.end = end;
  while (low < font->mapCount && map[low].first == first) {
    const uint32_t extra = map[low].extra;
    if (extra == 0) return map[low].glyph;
    uint32_t groupEnd = low + 1, upper = font->mapCount;
    while (groupEnd < upper) {
      const uint32_t middle = groupEnd + (upper - groupEnd) / 2;
      if (map[middle].first == first && map[middle].extra == extra)
        groupEnd = middle + 1;
      else
        upper = middle;
    }
    if (following.Reach(extra, *at)) {
      uint32_t from = low, to = groupEnd;
      while (from < to) {
        const uint32_t middle = from + (to - from) / 2;
        if (Compare(font, map[middle], following.codes) < 0)
          from = middle + 1;
        else
          to = middle;
      }
      if (from < groupEnd && Compare(font, map[from], following.codes) == 0) {
        *at = following.after[extra - 1];
        return map[from].glyph;
      }
    }
    low = groupEnd;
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
