// SPDX-License-Identifier: Zlib
#include "utf8.h"

#include "encoders/codepage437_table.h"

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

bool LookUpGlyph(const tfx_font* font, const uint8_t** at, const uint8_t* end, uint32_t* codePoint,
                 uint32_t* glyph) {
  const uint32_t first = DecodeUtf8(at, end);
  *codePoint = first;
  const uint32_t found = font->mapCount == 0 ? Codepage437Glyph(first) : MappedGlyph(font, first, at, end);
  *glyph = found < font->glyphCount ? found : font->replacement < font->glyphCount ? font->replacement : 0;
  return found < font->glyphCount;
}

uint32_t FindGlyph(const tfx_font* font, const uint8_t** at, const uint8_t* end) {
  uint32_t codePoint, glyph;
  LookUpGlyph(font, at, end, &codePoint, &glyph);
  return glyph;
}

bool IsCombiningMark(uint32_t codePoint) {
  // First and last code point of each range, in order.
  static const uint32_t kMarks[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
      {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
      {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
      {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
      {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE20, 0xFE2F},
  };
  if (codePoint < kMarks[0][0]) return false;
  size_t low = 0, high = sizeof kMarks / sizeof kMarks[0];
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (codePoint > kMarks[middle][1])
      low = middle + 1;
    else
      high = middle;
  }
  return low < sizeof kMarks / sizeof kMarks[0] && codePoint >= kMarks[low][0];
}
