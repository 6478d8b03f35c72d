// SPDX-License-Identifier: Zlib
#include "render.h"

#include "font.h"
#include "glyph_walk.h"

namespace {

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
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    origin[columns + rows * kFrameWidth] = value;
  }
};

template <>
struct RowWriter<false> {
  FramePtr target;
  uintptr_t start;
  RowWriter(FramePtr frame, uintptr_t offset) : target(frame), start(offset) {}
  void Put(intptr_t columns, intptr_t rows, uint8_t value) const {
    const uintptr_t delta = static_cast<uintptr_t>(columns + rows * kFrameWidth);
    const uintptr_t offset = (start + delta) & 0xFFFF;
    if (offset < kFrameBytes) target[offset] = value;
  }
};

// Positions are frame offsets, row*320 + column, worked out in the width of
// a pointer, which agrees with 16-bit arithmetic modulo 65536.
template <bool inside>
struct FrameTarget {
  typedef uintptr_t Point;
  FramePtr frame;
  Point Right(Point p, intptr_t columns) const { return p + static_cast<uintptr_t>(columns); }
  Point Down(Point p, intptr_t rows) const {
    return p + static_cast<uintptr_t>(rows * kFrameWidth);
  }
  RowWriter<inside> RowAt(Point p) const { return RowWriter<inside>(frame, p); }
};

// The text's bytes as glyphs of CurrentFont, 8x16, one byte per row. Rows
// past the end of the table are unlit: they are not walked at all.
struct FontGlyphs {
  const uint8_t* code;
  const uint8_t* end;
  const uint8_t* glyphs;
  uint16_t tableBytes;
  typedef GlyphRows Glyph;
  static constexpr bool kLineBreaks = false;
  static intptr_t Height() { return 16; }
  GlyphStep Next(GlyphRows* rows) {
    if (code == end) return GlyphStep::kEnd;
    const uint16_t glyph = static_cast<uint16_t>(16 * *code++);
    if (glyph >= tableBytes) {
      *rows = GlyphRows{nullptr, 0};
    } else {
      const uint16_t left = static_cast<uint16_t>(tableBytes - glyph);
      *rows = GlyphRows{glyphs + glyph, left < 16 ? left : uint16_t{16}};
    }
    return GlyphStep::kGlyph;
  }
};

// Whether every offset of a call of n >= 1 characters lies in the frame.
// The bounds are those of an envelope around the cells: the slant reaches 15
// columns left of the upright cell, shadows and doubled rows one row below
// and one column right.
template <GlyphStyle style>
bool StaysInside(int16_t x, int16_t y, uint8_t n) {
  const int32_t advance = IsQuadruple(style) ? 16 : 8;
  const int32_t lastRow = IsQuadruple(style) ? 31 : 16;
  const int32_t first = int32_t{y} * kFrameWidth + x + advance - 15;
  const int32_t last = (int32_t{y} + lastRow) * kFrameWidth + x + advance * (n + 1) + 1;
  return first >= 0 && last < kFrameBytes;
}

// Character i (from 1) has its cell one advance right of character i - 1,
// the first one advance right of x; a mirrored glyph fills the cell seven
// columns left of its upright one.
template <GlyphStyle style, bool inside>
void Walk(FramePtr target, int16_t x, int16_t y, const Text& text, uint8_t base) {
  FontGlyphs source{text.bytes, text.bytes + text.length, CurrentFont.glyphs,
                    CurrentFont.tableBytes};
  const int32_t firstCell = style == GlyphStyle::kMirrored ? 1 : IsQuadruple(style) ? 16 : 8;
  const uintptr_t pen = static_cast<uintptr_t>(int32_t{y} * kFrameWidth + x + firstCell);
  WalkGlyphs<style>(source, FrameTarget<inside>{target}, pen, base);
}

// An empty text returns before the font is looked at.
template <GlyphStyle style>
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
  Draw<GlyphStyle::kQuad>(target, x, y, text, baseColour);
}
void DrawDottedQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kDottedQuad>(target, x, y, text, baseColour);
}
void DrawShadowed(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kShadowed>(target, x, y, text, baseColour);
}
void DrawFlat(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kFlat>(target, x, y, text, baseColour);
}
void DrawItalic(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kItalic>(target, x, y, text, baseColour);
}
void DrawBold(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kBold>(target, x, y, text, baseColour);
}
void DrawBoldCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kBold>(target, CentredX(text), y, text, baseColour);
}
void DrawCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kShadowed>(target, CentredX(text), y, text, baseColour);
}
void DrawCenteredItalic(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kItalic>(target, CentredX(text), y, text, baseColour);
}
void DrawMirrored(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Draw<GlyphStyle::kMirrored>(target, x, y, text, baseColour);
}
