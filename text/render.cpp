#include "render.h"

#include "font.h"

namespace {

enum Style { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

// Offsets past the frame's last byte are dropped here and nowhere else.
inline void Put(FramePtr target, uint16_t offset, uint8_t value) {
  if (offset < kFrameBytes) target[offset] = value;
}

// The lit columns of every row byte, leftmost first (bit 7 is column 0), one
// per 4-bit field from the low end, each stored as column + 1 so that a
// zero field ends the list. The walk steps from one lit column to the next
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
      if (bits & (0x80 >> k)) list = (list << 4) | static_cast<uint32_t>(k + 1);
    table.columns[bits] = list;
  }
  return table;
}

constexpr LitColumnTable kLitColumns = MakeLitColumnTable();

// The one glyph walk: characters, then glyph rows, then glyph columns from
// left to right. For every lit font pixel the style's writes follow in a
// fixed order, so of two writes to one offset the later in this order
// survives.
template <Style style>
void Walk(FramePtr target, int16_t x, int16_t y, const Text& text, uint8_t base) {
  if (text.length == 0) return;
  const uint8_t TEXTFX_FAR* glyphs = CurrentFont.glyphs;
  const uint16_t tableBytes = CurrentFont.tableBytes;
  const bool quadruple = style == kQuad || style == kDottedQuad;
  const uint16_t advance = quadruple ? 16 : 8;
  // Frame rows lie 320 bytes apart; a quadruple glyph row covers two.
  const uint16_t rowStep = quadruple ? 2 * kFrameWidth : kFrameWidth;
  const uint16_t lineStart = static_cast<uint16_t>(y * kFrameWidth + x);
  for (uint16_t i = 1; i <= text.length; ++i) {
    const uint16_t glyph = static_cast<uint16_t>(16 * text.bytes[i - 1]);
    uint16_t rowStart = static_cast<uint16_t>(lineStart + advance * i);
    for (uint8_t r = 0; r < 16; ++r, rowStart = static_cast<uint16_t>(rowStart + rowStep)) {
      const uint16_t at = static_cast<uint16_t>(glyph + r);
      const uint8_t bits = at < tableBytes ? glyphs[at] : 0;
      for (uint32_t list = kLitColumns.columns[bits]; list != 0; list >>= 4) {
        const uint8_t k = static_cast<uint8_t>((list & 15) - 1);
        const uint8_t colour = static_cast<uint8_t>(base - r - k);
        switch (style) {
          case kQuad: {
            const uint16_t top = static_cast<uint16_t>(rowStart + 2 * k);
            const uint16_t bottom = static_cast<uint16_t>(top + kFrameWidth);
            Put(target, top, colour);
            Put(target, static_cast<uint16_t>(top + 1), colour);
            Put(target, bottom, colour);
            Put(target, static_cast<uint16_t>(bottom + 1), colour);
            break;
          }
          case kDottedQuad:
            Put(target, static_cast<uint16_t>(rowStart + 2 * k), colour);
            break;
          case kShadowed:
          case kItalic:
          case kMirrored: {
            const uint16_t lit = static_cast<uint16_t>(style == kShadowed ? rowStart + k
                                                       : style == kItalic ? rowStart + k - r
                                                                          : rowStart - k);
            Put(target, static_cast<uint16_t>(lit + kFrameWidth + 1), 0);
            Put(target, lit, colour);
            break;
          }
          case kFlat:
            Put(target, static_cast<uint16_t>(rowStart + k), base);
            break;
          case kBold: {
            const uint16_t lit = static_cast<uint16_t>(rowStart + k);
            Put(target, static_cast<uint16_t>(lit + kFrameWidth), colour);
            Put(target, lit, colour);
            break;
          }
        }
      }
    }
  }
}

// The centred styles place the run of cells around column 157.5.
inline int16_t CentredX(const Text& text) { return static_cast<int16_t>(150 - 4 * text.length); }

}  // namespace

void DrawQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kQuad>(target, x, y, text, baseColour);
}
void DrawDottedQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kDottedQuad>(target, x, y, text, baseColour);
}
void DrawShadowed(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kShadowed>(target, x, y, text, baseColour);
}
void DrawFlat(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kFlat>(target, x, y, text, baseColour);
}
void DrawItalic(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kItalic>(target, x, y, text, baseColour);
}
void DrawBold(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kBold>(target, x, y, text, baseColour);
}
void DrawBoldCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Walk<kBold>(target, CentredX(text), y, text, baseColour);
}
void DrawCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Walk<kShadowed>(target, CentredX(text), y, text, baseColour);
}
void DrawCenteredItalic(FramePtr target, int16_t y, Text text, uint8_t baseColour) {
  Walk<kItalic>(target, CentredX(text), y, text, baseColour);
}
void DrawMirrored(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour) {
  Walk<kMirrored>(target, x, y, text, baseColour);
}
