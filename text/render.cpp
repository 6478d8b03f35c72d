#include "render.h"

#include "font.h"

namespace {

enum Style { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

constexpr bool IsQuadruple(Style style) { return style == kQuad || style == kDottedQuad; }

// Writes of one glyph row, at frame offsets counted from where its glyph
// column 0 lands. A call whose every offset already lies in 0 to 63999 makes
// plain stores: the 16-bit reduction and the test against the frame's end
// would change nothing there. Any other call reduces each offset modulo
// 65536, as the 16-bit address arithmetic does, and drops a write at 64000
// or more; nothing beyond the frame ever changes.
template <bool inside>
struct RowWriter;

template <>
struct RowWriter<true> {
  FramePtr origin;
  RowWriter(FramePtr target, uintptr_t start) : origin(target + start) {}
  void Put(intptr_t delta, uint8_t value) const { origin[delta] = value; }
};

template <>
struct RowWriter<false> {
  FramePtr target;
  uintptr_t start;
  RowWriter(FramePtr frame, uintptr_t offset) : target(frame), start(offset) {}
  void Put(intptr_t delta, uint8_t value) const {
    const uintptr_t offset = (start + static_cast<uintptr_t>(delta)) & 0xFFFF;
    if (offset < kFrameBytes) target[offset] = value;
  }
};

// Whether every offset of a call of n >= 1 characters lies in the frame.
// The bounds are those of an envelope around the cells: the slant reaches 15
// columns left of the upright cell, shadows and doubled rows one row below
// and one column right.
template <Style style>
bool StaysInside(int16_t x, int16_t y, uint8_t n) {
  const int32_t advance = IsQuadruple(style) ? 16 : 8;
  const int32_t lastRow = IsQuadruple(style) ? 31 : 16;
  const int32_t first = int32_t{y} * kFrameWidth + x + advance - 15;
  const int32_t last = (int32_t{y} + lastRow) * kFrameWidth + x + advance * (n + 1) + 1;
  return first >= 0 && last < kFrameBytes;
}

// The lit columns of every row byte, leftmost first (bit 7 is column 0), one
// per 4-bit field from the low end, each field 8 + column so that a zero
// field ends the list. The walk steps from one lit column to the next
// through it, so its cost follows the lit pixels rather than all eight
// columns, with no search between them.
struct LitColumnTable {
  uint32_t columns[256];
};

constexpr LitColumnTable MakeLitColumnTable() {
  LitColumnTable table = {};
  for (int bits = 0; bits < 256; ++bits) {
    uint32_t list = 0;
    for (int k = 7; k >= 0; --k)
      if (bits & (0x80 >> k)) list = (list << 4) | static_cast<uint32_t>(8 + k);
    table.columns[bits] = list;
  }
  return table;
}

constexpr LitColumnTable kLitColumns = MakeLitColumnTable();

// The one glyph walk: characters, then glyph rows, then glyph columns from
// left to right. For every lit font pixel the style's writes follow in a
// fixed order, so of two writes to one offset the later in this order
// survives. Offsets are worked out in the width of a pointer, which agrees
// with 16-bit arithmetic modulo 65536.
template <Style style, bool inside>
void Walk(FramePtr target, int16_t x, int16_t y, const Text& text, uint8_t base) {
  const uint8_t* glyphs = CurrentFont.glyphs;
  const uint16_t tableBytes = CurrentFont.tableBytes;
  const uint8_t n = text.length;
  const uintptr_t advance = IsQuadruple(style) ? 16 : 8;
  // Frame rows lie 320 bytes apart; a quadruple glyph row covers two, and
  // the slant moves each glyph row one column further left than the last.
  const uintptr_t rowStep = IsQuadruple(style) ? 2 * kFrameWidth
                            : style == kItalic  ? kFrameWidth - 1
                                                : kFrameWidth;
  const uintptr_t lineStart = static_cast<uintptr_t>(int32_t{y} * kFrameWidth + x);
  // Character i (from 1) has its cell one advance right of character i - 1,
  // the first one advance right of x.
  uintptr_t cellStart = lineStart;
  for (const uint8_t* code = text.bytes; code != text.bytes + n; ++code) {
    cellStart += advance;
    const uint16_t glyph = static_cast<uint16_t>(16 * *code);
    // Rows past the end of the table are unlit: they are not walked at all.
    if (glyph >= tableBytes) continue;
    const uint16_t left = static_cast<uint16_t>(tableBytes - glyph);
    const uint16_t rows = left < 16 ? left : 16;
    const uint8_t* glyphRow = glyphs + glyph;
    const uint8_t* const end = glyphRow + rows;
    uintptr_t rowStart = cellStart;
    // Glyph row r takes its colours from base - r.
    uint8_t rowColour = base;
    for (; glyphRow != end; ++glyphRow, rowStart += rowStep, --rowColour) {
      const RowWriter<inside> row(target, rowStart);
      for (uint_fast32_t list = kLitColumns.columns[*glyphRow]; list != 0; list >>= 4) {
        const intptr_t k = static_cast<intptr_t>(list & 7);
        const uint8_t colour = static_cast<uint8_t>(rowColour - k);
        switch (style) {
          case kQuad:
            row.Put(2 * k, colour);
            row.Put(2 * k + 1, colour);
            row.Put(2 * k + kFrameWidth, colour);
            row.Put(2 * k + kFrameWidth + 1, colour);
            break;
          case kDottedQuad:
            row.Put(2 * k, colour);
            break;
          case kShadowed:
          case kItalic:
          case kMirrored: {
            const intptr_t lit = style == kMirrored ? -k : k;
            row.Put(lit + kFrameWidth + 1, 0);
            row.Put(lit, colour);
            break;
          }
          case kFlat:
            row.Put(k, base);
            break;
          case kBold:
            row.Put(k + kFrameWidth, colour);
            row.Put(k, colour);
            break;
        }
      }
    }
  }
}

// An empty text returns before the font is looked at.
template <Style style>
void Draw(FramePtr target, int16_t x, int16_t y, const Text& text, uint8_t base) {
  if (text.length == 0) return;
  if (StaysInside<style>(x, y, text.length))
    Walk<style, true>(target, x, y, text, base);
  else
    Walk<style, false>(target, x, y, text, base);
}

// The centred styles place the run of cells around column 157.5.
inline int16_t CentredX(const Text& text) { return static_cast<int16_t>(150 - 4 * text.length); }

}  // namespace

void DrawQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kQuad>(target, x, y, text, baseColour);
}
void DrawDottedQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kDottedQuad>(target, x, y, text, baseColour);
}
void DrawShadowed(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kShadowed>(target, x, y, text, baseColour);
}
void DrawFlat(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kFlat>(target, x, y, text, baseColour);
}
void DrawItalic(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kItalic>(target, x, y, text, baseColour);
}
void DrawBold(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kBold>(target, x, y, text, baseColour);
}
void DrawBoldCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<kBold>(target, CentredX(text), y, text, baseColour);
}
void DrawCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<kShadowed>(target, CentredX(text), y, text, baseColour);
}
void DrawCenteredItalic(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<kItalic>(target, CentredX(text), y, text, baseColour);
}
void DrawMirrored(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<kMirrored>(target, x, y, text, baseColour);
}
