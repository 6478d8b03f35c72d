// SPDX-License-Identifier: Zlib
#include <string.h>

#include "font_builder.h"
#include "formats.h"
#include "textfx/textfx.h"

namespace {

const uint8_t kPsf1Mode512 = 0x01;
const uint8_t kPsf1ModeHasTable = 0x02;
const uint8_t kPsf1ModeHasSequences = 0x04;
const uint16_t kPsf1Separator = 0xFFFF;
const uint16_t kPsf1StartSequence = 0xFFFE;

const size_t kPsf2HeaderBytes = 32;
const uint32_t kPsf2HasTable = 0x01;
const uint8_t kPsf2Separator = 0xFF;
const uint8_t kPsf2StartSequence = 0xFE;

uint32_t Word32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Counts a table's mappings and sequence code points, or adds them to the
// font: the same walk for both passes, so the counts fit the fill.
struct TableSink {
  FontBuilder* builder;  // null in the counting pass
  size_t mappings = 0;
  size_t pooled = 0;

  bool Emit(uint32_t glyph, const uint32_t* codes, size_t count) {
    ++mappings;
    pooled += count - 1;
    return !builder || AddMapping(builder, codes, count, glyph);
  }
};

// One glyph's entries: single code points until the first sequence start,
// then sequences, each until the next start or the glyph's end. A sequence
// longer than kMaxSequence is taken for a broken table.
struct GlyphEntries {
  uint32_t glyph;
  bool inSequence = false;
  size_t length = 0;
  uint32_t sequence[kMaxSequence];

  bool Add(TableSink* sink, uint32_t code) {
    if (!inSequence) return sink->Emit(glyph, &code, 1);
    if (length == kMaxSequence) return false;
    sequence[length++] = code;
    return true;
  }
  bool EndSequence(TableSink* sink) {
    const bool ok = !inSequence || length == 0 || sink->Emit(glyph, sequence, length);
    length = 0;
    return ok;
  }
};

// One UTF-8 character at bytes[*position], strictly: no overlong forms, no
// surrogates, nothing past U+10FFFF.
int DecodeUtf8(const uint8_t* bytes, size_t size, size_t* position, uint32_t* code) {
  const uint8_t lead = bytes[*position];
  size_t length;
  uint32_t value, minimum;
  if (lead < 0x80) {
    length = 1, value = lead, minimum = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return TFX_ERROR_MALFORMED;
  }
  if (size - *position < length) return TFX_ERROR_TRUNCATED;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = bytes[*position + i];
    if ((next & 0xC0) != 0x80) return TFX_ERROR_MALFORMED;
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return TFX_ERROR_MALFORMED;
  }
  *position += length;
  *code = value;
  return TFX_OK;
}

// What a glyph's list in the table holds: code points, a mark that starts
// a sequence, and a mark that ends the list.
enum EntryKind { kCodePoint, kSequenceStart, kListEnd };

// Each reads the entry at bytes[*position] and moves past it: TFX_OK, or
// the failure.
int ReadPsf1Entry(const uint8_t* bytes, size_t size, size_t* position, EntryKind* kind,
                  uint32_t* code) {
  if (size - *position < 2) return TFX_ERROR_TRUNCATED;
  const uint16_t value = static_cast<uint16_t>(bytes[*position] | bytes[*position + 1] << 8);
  *position += 2;
  *kind = value == kPsf1Separator ? kListEnd : value == kPsf1StartSequence ? kSequenceStart : kCodePoint;
  *code = value;
  return TFX_OK;
}

int ReadPsf2Entry(const uint8_t* bytes, size_t size, size_t* position, EntryKind* kind,
                  uint32_t* code) {
  if (*position >= size) return TFX_ERROR_TRUNCATED;
  const uint8_t lead = bytes[*position];
  if (lead == kPsf2Separator || lead == kPsf2StartSequence) {
    ++*position;
    *kind = lead == kPsf2Separator ? kListEnd : kSequenceStart;
    return TFX_OK;
  }
  *kind = kCodePoint;
  return DecodeUtf8(bytes, size, position, code);
}

using ReadEntry = int (*)(const uint8_t*, size_t, size_t*, EntryKind*, uint32_t*);

// The table from position: one list for each glyph, in glyph order.
template <ReadEntry read>
int WalkTable(const uint8_t* bytes, size_t size, size_t position, uint32_t glyphs, TableSink* sink) {
  for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
    GlyphEntries entries;
    entries.glyph = glyph;
    for (;;) {
      EntryKind kind;
      uint32_t code;
      if (int failure = read(bytes, size, &position, &kind, &code)) return failure;
      if (kind == kCodePoint) {
        if (!entries.Add(sink, code)) return TFX_ERROR_MALFORMED;
        continue;
      }
      if (!entries.EndSequence(sink)) return TFX_ERROR_MALFORMED;
      if (kind == kListEnd) break;
      entries.inSequence = true;
    }
  }
  return TFX_OK;
}

using TableWalk = int (*)(const uint8_t*, size_t, size_t, uint32_t, TableSink*);

// Lays out glyphs of rowBytes-per-row bitmaps stored as the font keeps them,
// then the table, if any, that follows them at tableStart.
tfx_font* BuildPsf(const uint8_t* bytes, size_t size, unsigned width, unsigned height,
                   uint32_t glyphs, size_t glyphStart, bool hasTable, TableWalk walk, int* error) {
  const size_t rowBytes = (width + 7) / 8;
  const size_t tableStart = glyphStart + glyphs * rowBytes * height;
  TableSink counter{nullptr};
  if (hasTable) {
    if (int failure = walk(bytes, size, tableStart, glyphs, &counter)) {
      *error = failure;
      return nullptr;
    }
  }
  FontBuilder builder;
  if (!StartFont(&builder, width, height, glyphs, counter.mappings, counter.pooled, error)) {
    return nullptr;
  }
  memcpy(builder.glyphs, bytes + glyphStart, tableStart - glyphStart);
  // Bits past the width are clear in the layout, whatever the file holds.
  if (width % 8 != 0) {
    const uint8_t keep = static_cast<uint8_t>(0xFF00u >> (width % 8));
    for (size_t row = 0; row < size_t{glyphs} * height; ++row) {
      builder.glyphs[row * rowBytes + rowBytes - 1] &= keep;
    }
  }
  if (hasTable) {
    TableSink filler{&builder};
    if (walk(bytes, size, tableStart, glyphs, &filler) != TFX_OK) {
      AbandonFont(&builder);
      *error = TFX_ERROR_MALFORMED;
      return nullptr;
    }
  }
  return FinishFont(&builder, error);
}

}  // namespace

tfx_font* ParsePsf1(const uint8_t* bytes, size_t size, int* error) {
  if (size < 4) {
    *error = TFX_ERROR_TRUNCATED;
    return nullptr;
  }
  const uint8_t mode = bytes[2];
  const unsigned height = bytes[3];
  if (height == 0 || height > kMaxGlyphSide) {
    *error = TFX_ERROR_CELL_SIZE;
    return nullptr;
  }
  const uint32_t glyphs = mode & kPsf1Mode512 ? 512 : 256;
  if ((size - 4) / height < glyphs) {
    *error = TFX_ERROR_TRUNCATED;
    return nullptr;
  }
  const bool hasTable = mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences);
  return BuildPsf(bytes, size, 8, height, glyphs, 4, hasTable, WalkTable<ReadPsf1Entry>, error);
}

tfx_font* ParsePsf2(const uint8_t* bytes, size_t size, int* error) {
  if (size < kPsf2HeaderBytes) {
    *error = TFX_ERROR_TRUNCATED;
    return nullptr;
  }
  const uint32_t version = Word32(bytes + 4), headerBytes = Word32(bytes + 8);
  const uint32_t flags = Word32(bytes + 12), glyphs = Word32(bytes + 16);
  const uint32_t glyphBytes = Word32(bytes + 20), height = Word32(bytes + 24);
  const uint32_t width = Word32(bytes + 28);
  if (version != 0 || headerBytes < kPsf2HeaderBytes || glyphs == 0) {
    *error = TFX_ERROR_MALFORMED;
    return nullptr;
  }
  if (width == 0 || width > kMaxGlyphSide || height == 0 || height > kMaxGlyphSide) {
    *error = TFX_ERROR_CELL_SIZE;
    return nullptr;
  }
  if (glyphBytes != height * ((width + 7) / 8)) {
    *error = TFX_ERROR_MALFORMED;
    return nullptr;
  }
  if (headerBytes > size || (size - headerBytes) / glyphBytes < glyphs) {
    *error = TFX_ERROR_TRUNCATED;
    return nullptr;
  }
  return BuildPsf(bytes, size, width, height, glyphs, headerBytes, flags & kPsf2HasTable,
                  WalkTable<ReadPsf2Entry>, error);
}
