#include "render.h"

#include "font.h"

namespace {

enum Style { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

// Offsets past the frame's last byte are dropped here and nowhere else.
inline void Put(FramePtr target, uint16_t offset, uint8_t value) {
  if (offset < kFrameBytes) target[offset] = value;
}

// The one glyph walk: characters, then glyph rows, then glyph columns. For
// every lit font pixel the style's writes follow in a fixed order, so of two
// writes to one offset the later in this order survives.
template <Style style>
void Walk(FramePtr target, int16_t x, int16_t y, const Text& text, uint8_t base) {
  if (text.length == 0) return;
  const uint8_t TEXTFX_FAR* glyphs = CurrentFont.glyphs;
  const uint16_t tableBytes = CurrentFont.tableBytes;
  const uint16_t advance = (style == kQuad || style == kDottedQuad) ? 16 : 8;
  for (uint16_t i = 1; i <= text.length; ++i) {
    const uint16_t glyph = static_cast<uint16_t>(16 * text.bytes[i - 1]);
    const uint16_t cell = static_cast<uint16_t>(x + advance * i);
    for (uint8_t r = 0; r < 16; ++r) {
      const uint16_t at = static_cast<uint16_t>(glyph + r);
      uint8_t bits = at < tableBytes ? glyphs[at] : 0;
      if (bits == 0) continue;
      for (uint8_t k = 0; k < 8; ++k, bits = static_cast<uint8_t>(bits << 1)) {
        if (!(bits & 0x80)) continue;
        const uint8_t colour = static_cast<uint8_t>(base - r - k);
        switch (style) {
          case kQuad: {
            uint16_t top = static_cast<uint16_t>((y + 2 * r) * kFrameWidth + cell + 2 * k);
            uint16_t bottom = static_cast<uint16_t>(top + kFrameWidth);
            Put(target, top, colour);
            Put(target, static_cast<uint16_t>(top + 1), colour);
            Put(target, bottom, colour);
            Put(target, static_cast<uint16_t>(bottom + 1), colour);
            break;
          }
          case kDottedQuad:
            Put(target, static_cast<uint16_t>((y + 2 * r) * kFrameWidth + cell + 2 * k), colour);
            break;
          case kShadowed:
          case kItalic:
          case kMirrored: {
            int16_t column = style == kShadowed ? static_cast<int16_t>(k)
                             : style == kItalic ? static_cast<int16_t>(k - r)
                                                : static_cast<int16_t>(-k);
            uint16_t lit = static_cast<uint16_t>((y + r) * kFrameWidth + cell + column);
            Put(target, static_cast<uint16_t>(lit + kFrameWidth + 1), 0);
            Put(target, lit, colour);
            break;
          }
          case kFlat:
            Put(target, static_cast<uint16_t>((y + r) * kFrameWidth + cell + k), base);
            break;
          case kBold: {
            uint16_t lit = static_cast<uint16_t>((y + r) * kFrameWidth + cell + k);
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
