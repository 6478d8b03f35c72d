// SPDX-License-Identifier: Zlib
#include "charsets.h"
#include "font_builder.h"
#include "formats.h"
#include "text_lines.h"
#include "textfx/textfx.h"

namespace {

// Numbers past these are no font's; they keep every sum below from
// overflowing.
const long kNumberLimit = 1 << 20;
const long kCodeLimit = 1 << 24;
const long kMaxBitmapSide = 4096;

struct BdfHeader {
  bool haveBox = false;
  long box[4] = {};  // width, height, x offset, y offset
  bool haveAscent = false, haveDescent = false;
  long ascent = 0, descent = 0;
  long advance = -1;  // the font's DWIDTH, -1 where it gives none
  TextSpan registry{}, encoding{}, name{};
  // Settled at the first glyph.
  CodeMap codes;
  long cellAscent = 0;
  unsigned height = 0;
  // Counted by the first pass, and again by the second as it fills.
  size_t glyphs = 0;
  size_t bitmapBytes = 0;
};

// A property's value: the rest of the line after its name, without spaces
// around it or the quotes of a string.
TextSpan ValueOf(TextSpan line) {
  TextSpan key = WordOf(line, 0);
  const char* start = key.text + key.length;
  const char* end = line.text + line.length;
  while (start < end && (*start == ' ' || *start == '\t')) ++start;
  while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (end - start >= 2 && *start == '"' && end[-1] == '"') ++start, --end;
  return TextSpan{start, static_cast<size_t>(end - start)};
}

int ReadNumbers(TextSpan line, long limit, long* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!ParseInteger(WordOf(line, i + 1), limit, &values[i])) return TFX_ERROR_MALFORMED;
  }
  return TFX_OK;
}

// What the header says once the glyphs start: the character set and the
// cell's rows.
int SettleHeader(BdfHeader* header) {
  TextSpan registry = header->registry, encoding = header->encoding;
  if (registry.length == 0) XlfdCharset(header->name, &registry, &encoding);
  if (!header->codes.Open(registry.text, registry.length, encoding.text, encoding.length)) {
    return TFX_ERROR_ENCODING;
  }
  long ascent = header->ascent, descent = header->descent;
  if (!header->haveAscent || !header->haveDescent) {
    if (!header->haveBox) return TFX_ERROR_MALFORMED;
    ascent = header->box[1] + header->box[3];
    descent = -header->box[3];
  }
  const long height = ascent + descent;
  if (height < 1 || height > static_cast<long>(kMaxGlyphSide)) return TFX_ERROR_CELL_SIZE;
  header->cellAscent = ascent;
  header->height = static_cast<unsigned>(height);
  return TFX_OK;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One STARTCHAR ... ENDCHAR block, its STARTCHAR line read. The first pass
// (no builder) counts the glyph and its advance; the second draws it as
// glyph *next and maps it.
int ReadGlyph(TextLines* lines, BdfHeader* header, FontBuilder* builder, size_t* next) {
  long code = -1, advance = -1, box[4] = {};
  size_t offset = 0;
  bool haveBox = false, haveBitmap = false;
  TextSpan line;
  while (lines->Next(&line)) {
    const TextSpan key = WordOf(line, 0);
    // What decides where and whether the glyph is drawn comes before its
    // bitmap, so that both passes keep the same glyphs.
    if (haveBitmap && !SpanIs(key, "ENDCHAR") && !SpanIs(key, "STARTCHAR") && !SpanIs(key, "ENDFONT")) {
      if (SpanIs(key, "ENCODING") || SpanIs(key, "BBX") || SpanIs(key, "BITMAP")) return TFX_ERROR_MALFORMED;
      continue;
    }
    if (SpanIs(key, "ENCODING")) {
      if (int failure = ReadNumbers(line, kCodeLimit, &code, 1)) return failure;
    } else if (SpanIs(key, "DWIDTH")) {
      if (int failure = ReadNumbers(line, kNumberLimit, &advance, 1)) return failure;
    } else if (SpanIs(key, "BBX")) {
      if (int failure = ReadNumbers(line, kNumberLimit, box, 4)) return failure;
      if (box[0] < 0 || box[0] > kMaxBitmapSide || box[1] < 0 || box[1] > kMaxBitmapSide) {
        return TFX_ERROR_MALFORMED;
      }
      haveBox = true;
    } else if (SpanIs(key, "BITMAP")) {
      if (!haveBox) return TFX_ERROR_MALFORMED;
      haveBitmap = true;
      const bool kept = code >= 0 && code <= static_cast<long>(header->codes.LastCode());
      const size_t rowBytes = static_cast<size_t>((box[0] + 7) / 8);
      uint8_t* out = nullptr;
      if (kept) {
        offset = header->bitmapBytes;
        header->bitmapBytes += rowBytes * static_cast<size_t>(box[1]);
        if (builder && header->bitmapBytes > builder->bitmapBytes) return TFX_ERROR_MALFORMED;
        if (builder) out = builder->glyphs + offset;
      }
      const uint8_t keep = box[0] % 8 ? static_cast<uint8_t>(0xFF00u >> (box[0] % 8)) : 0xFF;
      for (long row = 0; row < box[1]; ++row) {
        if (!lines->Next(&line)) return TFX_ERROR_TRUNCATED;
        const TextSpan hex = WordOf(line, 0);
        if (hex.length < 2 * rowBytes) return TFX_ERROR_MALFORMED;
        for (size_t b = 0; b < rowBytes; ++b) {
          const int high = HexDigit(hex.text[2 * b]), low = HexDigit(hex.text[2 * b + 1]);
          if (high < 0 || low < 0) return TFX_ERROR_MALFORMED;
          if (out) *out++ = static_cast<uint8_t>((high << 4 | low) & (b + 1 == rowBytes ? keep : 0xFF));
        }
      }
    } else if (SpanIs(key, "ENDCHAR")) {
      if (!(code >= 0 && code <= static_cast<long>(header->codes.LastCode()))) return TFX_OK;
      if (advance < 0) advance = header->advance >= 0 ? header->advance : header->box[0];
      if (!builder) {
        ++header->glyphs;
        return TFX_OK;
      }
      if (*next >= builder->font->glyphCount) return TFX_ERROR_MALFORMED;
      // A box with no BITMAP line has no rows of its own: the glyph is blank,
      // not drawn from whatever bytes stand at its unset offset.
      if (!haveBitmap) box[0] = box[1] = 0;
      const long top = header->cellAscent - (box[3] + box[1]);
      if (!SetGlyph(builder, *next, box[2], top, box[0], box[1], advance, offset,
                    box[0] > 0 ? static_cast<size_t>((box[0] + 7) / 8) : 1)) {
        return TFX_ERROR_CELL_SIZE;
      }
      // A code its set has no character for keeps its glyph, unmapped.
      const uint32_t codePoint = header->codes.CodePoint(static_cast<uint32_t>(code));
      if (codePoint != kNoCodePoint && !AddMapping(builder, &codePoint, 1, static_cast<uint32_t>(*next))) {
        return TFX_ERROR_MALFORMED;
      }
      ++*next;
      return TFX_OK;
    } else if (SpanIs(key, "STARTCHAR") || SpanIs(key, "ENDFONT")) {
      return TFX_ERROR_MALFORMED;
    }
  }
  return TFX_ERROR_TRUNCATED;
}

// Reads the whole file: the first pass (no builder) fills in the header and
// counts the glyphs kept, the second draws them.
int WalkBdf(const uint8_t* bytes, size_t size, BdfHeader* header, FontBuilder* builder) {
  TextLines lines(bytes, size);
  TextSpan line;
  if (!lines.Next(&line) || !SpanIs(WordOf(line, 0), "STARTFONT")) return TFX_ERROR_FORMAT;
  bool settled = false;
  size_t next = 0;
  while (lines.Next(&line)) {
    const TextSpan key = WordOf(line, 0);
    int failure = TFX_OK;
    if (SpanIs(key, "STARTCHAR") || SpanIs(key, "ENDFONT")) {
      if (!settled) failure = SettleHeader(header);
      settled = true;
      if (failure) return failure;
      if (SpanIs(key, "ENDFONT")) return TFX_OK;
      failure = ReadGlyph(&lines, header, builder, &next);
    } else if (settled) {
      continue;
    } else if (SpanIs(key, "FONTBOUNDINGBOX")) {
      failure = ReadNumbers(line, kNumberLimit, header->box, 4);
      header->haveBox = true;
    } else if (SpanIs(key, "FONT_ASCENT")) {
      failure = ReadNumbers(line, kNumberLimit, &header->ascent, 1);
      header->haveAscent = true;
    } else if (SpanIs(key, "FONT_DESCENT")) {
      failure = ReadNumbers(line, kNumberLimit, &header->descent, 1);
      header->haveDescent = true;
    } else if (SpanIs(key, "DWIDTH")) {
      failure = ReadNumbers(line, kNumberLimit, &header->advance, 1);
    } else if (SpanIs(key, "CHARSET_REGISTRY")) {
      header->registry = ValueOf(line);
    } else if (SpanIs(key, "CHARSET_ENCODING")) {
      header->encoding = ValueOf(line);
    } else if (SpanIs(key, "FONT")) {
      header->name = ValueOf(line);
    }
    if (failure) return failure;
  }
  return TFX_ERROR_TRUNCATED;
}

}  // namespace

tfx_font* ParseBdf(const uint8_t* bytes, size_t size, int* error) {
  BdfHeader header;
  if (int failure = WalkBdf(bytes, size, &header, nullptr)) {
    *error = failure;
    return nullptr;
  }
  if (header.glyphs == 0) {
    *error = TFX_ERROR_MALFORMED;
    return nullptr;
  }
  FontBuilder builder;
  if (!StartPlacedFont(&builder, header.height, header.glyphs, header.bitmapBytes, header.glyphs, 0, error)) {
    return nullptr;
  }
  BdfHeader again;
  if (int failure = WalkBdf(bytes, size, &again, &builder)) {
    AbandonFont(&builder);
    *error = failure == TFX_ERROR_CELL_SIZE ? failure : TFX_ERROR_MALFORMED;
    return nullptr;
  }
  return FinishFont(&builder, error);
}
