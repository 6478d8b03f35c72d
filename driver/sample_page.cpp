#include "sample_page.h"

#include "display.h"
#include "render.h"

namespace {

// A Text from a string literal; the literal's terminator is not part of it.
template <uint8_t size>
constexpr Text Literal(const char (&chars)[size]) {
  Text text = {static_cast<uint8_t>(size - 1), {}};
  for (uint8_t i = 0; i + 1 < size; ++i) text.bytes[i] = static_cast<uint8_t>(chars[i]);
  return text;
}

// Built at compile time, so a page costs only its ten calls.
constexpr Text kQuadLine = Literal("Texto CUADRUPLE");
constexpr Text kDottedLine = Literal("Punteado Cuadruple");
constexpr Text kShadowedLine = Literal("Texto Normal Sin Centrar");
constexpr Text kItalicLine = Literal("Texto Normal Sin Centrar en CURSIVA");
constexpr Text kCenteredLine = Literal("Texto Centrado En Pantalla");
constexpr Text kCenteredItalicLine = Literal("Texto Centrado En Pantalla en CURSIVA");
constexpr Text kBoldLine = Literal("Texto en NEGRITA");
constexpr Text kBoldCenteredLine = Literal("Texto en NEGRITA CENTRADO");
constexpr Text kFlatLine = Literal("Texto de SOLO 1 COLOR. No gradiente");
constexpr Text kMirroredLine = Literal("Texto INVERTIDO");

}  // namespace

void DrawSamplePage() {
  DrawQuad(FrameBuffer, 1, 1, kQuadLine, 22);
  DrawDottedQuad(FrameBuffer, 1, 25, kDottedLine, 23);
  DrawShadowed(FrameBuffer, 10, 50, kShadowedLine, 24);
  DrawItalic(FrameBuffer, 10, 65, kItalicLine, 25);
  DrawCentered(FrameBuffer, 80, kCenteredLine, 26);
  DrawCenteredItalic(FrameBuffer, 95, kCenteredItalicLine, 27);
  DrawBold(FrameBuffer, 10, 110, kBoldLine, 28);
  DrawBoldCentered(FrameBuffer, 125, kBoldCenteredLine, 29);
  DrawFlat(FrameBuffer, 10, 140, kFlatLine, 90);
  DrawMirrored(FrameBuffer, 16, 155, kMirroredLine, 104);
}
