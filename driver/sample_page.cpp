#include "sample_page.h"

#include "display.h"
#include "render.h"

namespace {

// A Text from a string literal; the literal's terminator is not part of it.
template <uint8_t size>
Text Literal(const char (&chars)[size]) {
  Text text = {static_cast<uint8_t>(size - 1), {}};
  for (uint8_t i = 0; i + 1 < size; ++i) text.bytes[i] = static_cast<uint8_t>(chars[i]);
  return text;
}

}  // namespace

void DrawSamplePage() {
  DrawQuad(FrameBuffer, 1, 1, Literal("Texto CUADRUPLE"), 22);
  DrawDottedQuad(FrameBuffer, 1, 25, Literal("Punteado Cuadruple"), 23);
  DrawShadowed(FrameBuffer, 10, 50, Literal("Texto Normal Sin Centrar"), 24);
  DrawItalic(FrameBuffer, 10, 65, Literal("Texto Normal Sin Centrar en CURSIVA"), 25);
  DrawCentered(FrameBuffer, 80, Literal("Texto Centrado En Pantalla"), 26);
  DrawCenteredItalic(FrameBuffer, 95, Literal("Texto Centrado En Pantalla en CURSIVA"), 27);
  DrawBold(FrameBuffer, 10, 110, Literal("Texto en NEGRITA"), 28);
  DrawBoldCentered(FrameBuffer, 125, Literal("Texto en NEGRITA CENTRADO"), 29);
  DrawFlat(FrameBuffer, 10, 140, Literal("Texto de SOLO 1 COLOR. No gradiente"), 90);
  DrawMirrored(FrameBuffer, 16, 155, Literal("Texto INVERTIDO"), 104);
}
