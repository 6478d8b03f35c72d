// SPDX-License-Identifier: Zlib
#include "sample_page.h"

#include "display.h"
#include "render.h"
#include "styles.h"

namespace {

// A line's characters as the program stores them: a Text is 256 bytes
// whatever its length, and ten of them would be mostly zeros in the file.
struct Chars {
  uint8_t length;
  const char* bytes;
};

// The literal's terminator is not part of the line.
template <uint8_t size>
constexpr Chars Literal(const char (&chars)[size]) {
  return Chars{static_cast<uint8_t>(size - 1), chars};
}

// The Text a renderer takes, made on the stack where it is passed. Bytes past
// the length are left as they are: no renderer reads them.
Text TextOf(Chars chars) {
  Text text;
  text.length = chars.length;
  for (uint8_t i = 0; i < chars.length; ++i) text.bytes[i] = static_cast<uint8_t>(chars.bytes[i]);
  return text;
}


struct Line {
  DrawLine draw;
  int16_t x;
  int16_t y;
  uint8_t baseColour;
  Chars chars;
};

// In drawing order; one Text on the stack at a time, which the 4 KB stack
// of the DOS program wants too.
constexpr Line kPage[] = {
#define TEXTFX_PAGE_LINE(name, glyph, centred, colour, draw, x, y, line) \
  {LineRenderer<draw>(), x, y, colour, Literal(line)},
    TEXTFX_STYLES(TEXTFX_PAGE_LINE)
#undef TEXTFX_PAGE_LINE
};

}  // namespace

void DrawSamplePage() {
  for (const Line& line : kPage) line.draw(FrameBuffer, line.x, line.y, TextOf(line.chars), line.baseColour);
}
