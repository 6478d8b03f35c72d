// SPDX-License-Identifier: Zlib
#include "sample_page.h"

#include "display.h"
#include "render.h"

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

typedef void (*DrawLine)(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);

// The centred styles place x themselves.
void Centered(FramePtr target, int16_t, int16_t y, Text text, uint8_t baseColour) {
  DrawCentered(target, y, text, baseColour);
}
void CenteredItalic(FramePtr target, int16_t, int16_t y, Text text, uint8_t baseColour) {
  DrawCenteredItalic(target, y, text, baseColour);
}
void BoldCentered(FramePtr target, int16_t, int16_t y, Text text, uint8_t baseColour) {
  DrawBoldCentered(target, y, text, baseColour);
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
    {DrawQuad, 1, 1, 22, Literal("Texto CUADRUPLE")},
    {DrawDottedQuad, 1, 25, 23, Literal("Punteado Cuadruple")},
    {DrawShadowed, 10, 50, 24, Literal("Texto Normal Sin Centrar")},
    {DrawItalic, 10, 65, 25, Literal("Texto Normal Sin Centrar en CURSIVA")},
    {Centered, 0, 80, 26, Literal("Texto Centrado En Pantalla")},
    {CenteredItalic, 0, 95, 27, Literal("Texto Centrado En Pantalla en CURSIVA")},
    {DrawBold, 10, 110, 28, Literal("Texto en NEGRITA")},
    {BoldCentered, 0, 125, 29, Literal("Texto en NEGRITA CENTRADO")},
    {DrawFlat, 10, 140, 90, Literal("Texto de SOLO 1 COLOR. No gradiente")},
    {DrawMirrored, 16, 155, 104, Literal("Texto INVERTIDO")},
};

}  // namespace

void DrawSamplePage() {
  for (const Line& line : kPage) line.draw(FrameBuffer, line.x, line.y, TextOf(line.chars), line.baseColour);
}
