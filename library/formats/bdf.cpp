// SPDX-License-Identifier: Zlib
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
const long kLastCodePoint = 0x10FFFF;

struct BdfHeader {
  bool haveBox = false;
  long box[4] = {};  // width, height, x offset, y offset
  bool haveAscent = false, haveDescent = false;
  long ascent = 0, descent = 0;
  long advance = -1;  // the font's DWIDTH, -1 where it gives none
  TextSpan registry{}, encoding{}, name{};
  // Settled at the first glyph.
  bool latin1 = false;
  long cellAscent = 0;
  unsigned height = 0;
  // Counted by the first pass.
  size_t glyphs = 0;
  long widest = 0;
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
  const CharacterSet set = CharacterSetOf(registry.text, registry.length, encoding.text, encoding.length);
  if (set == CharacterSet::kOther) return TFX_ERROR_ENCODING;
  header->latin1 = set == CharacterSet::kLatin1;
  long ascent = header->ascent, descent = header->descent;
  if (!header->haveAscent || !header->haveDescent) {
    if (!header->haveBox) return TFX_ERROR_MALFORMED;
    ascent = header->box[1] + header->box[3];
    descent = -header->box[3];
  }
  const long height = ascent + descent;
  if (height < 1 || height > static_cast<long>(kMaxCell)) return TFX_ERROR_CELL_SIZE;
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
      const bool kept = code >= 0 && code <= (header->latin1 ? 255 : kLastCodePoint);
      const size_t digits = static_cast<size_t>((box[0] + 7) / 8 * 2);
      const long top = header->cellAscent - (box[3] + box[1]);
      for (long row = 0; row < box[1]; ++row) {
        if (!lines->Next(&line)) return TFX_ERROR_TRUNCATED;
        const TextSpan hex = WordOf(line, 0);
        if (hex.length < digits) return TFX_ERROR_MALFORMED;
        for (size_t d = 0; d < digits; ++d) {
          const int value = HexDigit(hex.text[d]);
          if (value < 0) return TFX_ERROR_MALFORMED;
          for (int bit = 0; builder && kept && bit < 4; ++bit) {
            const long column = static_cast<long>(d) * 4 + bit;
            if ((value >> (3 - bit) & 1) && column < box[0]) {
              LightPixel(builder, *next, box[2] + column, top + row);
            }
          }
        }
      }
    } else if (SpanIs(key, "ENDCHAR")) {
      if (!(code >= 0 && code <= (header->latin1 ? 255 : kLastCodePoint))) return TFX_OK;
      if (advance < 0) advance = header->advance >= 0 ? header->advance : header->box[0];
      if (!builder) {
        ++header->glyphs;
        // As in PCF: a glyph wider than any cell is cut to the cell.
        if (advance > header->widest && advance <= static_cast<long>(kMaxCell)) header->widest = advance;
        return TFX_OK;
      }
      const uint32_t codePoint = static_cast<uint32_t>(code);
      if (!AddMapping(builder, &codePoint, 1, static_cast<uint32_t>(*next))) return TFX_ERROR_MALFORMED;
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
  if (header.widest < 1 || header.widest > static_cast<long>(kMaxCell)) {
    *error = header.glyphs == 0 ? TFX_ERROR_MALFORMED : TFX_ERROR_CELL_SIZE;
    return nullptr;
  }
  FontBuilder builder;
  if (!StartFont(&builder, static_cast<unsigned>(header.widest), header.height, header.glyphs,
                 header.glyphs, 0, error)) {
    return nullptr;
  }
  BdfHeader again;
  if (WalkBdf(bytes, size, &again, &builder) != TFX_OK) {
    AbandonFont(&builder);
    *error = TFX_ERROR_MALFORMED;
    return nullptr;
  }
  return FinishFont(&builder);
}
