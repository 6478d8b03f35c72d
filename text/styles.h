// SPDX-License-Identifier: Zlib
#pragma once

// The ten styles, one row each in the order of the demo's sample page: the
// one list of them, which the sample page, the library, textfx-render, the
// playground, its help text and the tests expand. A row is
//   X(name, glyph, centred, colour, draw, x, y, line)
// name     what textfx-render and the playground call the style
// glyph    how its glyphs are drawn: tfx_style's name without TFX_
//          (TEXTFX_GLYPH_STYLES pairs it with the walk's GlyphStyle)
// centred  true where the line is placed at the centre, not at x
// colour   its base colour on the page, textfx-render's default for it
// draw     the renderer of render.h that draws the page's line
// x, y     the line's place on the page (the centred renderers take no x)
// line     the page's text, codepage 437
#define TEXTFX_STYLES(X)                                                                                  \
  X("quad", QUAD, false, 22, DrawQuad, 1, 1, "Texto CUADRUPLE")                                          \
  X("dotted", DOTTED_QUAD, false, 23, DrawDottedQuad, 1, 25, "Punteado Cuadruple")                        \
  X("shadowed", SHADOWED, false, 24, DrawShadowed, 10, 50, "Texto Normal Sin Centrar")                    \
  X("italic", ITALIC, false, 25, DrawItalic, 10, 65, "Texto Normal Sin Centrar en CURSIVA")               \
  X("centred", SHADOWED, true, 26, DrawCentered, 0, 80, "Texto Centrado En Pantalla")                     \
  X("centred-italic", ITALIC, true, 27, DrawCenteredItalic, 0, 95, "Texto Centrado En Pantalla en CURSIVA") \
  X("bold", BOLD, false, 28, DrawBold, 10, 110, "Texto en NEGRITA")                                       \
  X("bold-centred", BOLD, true, 29, DrawBoldCentered, 0, 125, "Texto en NEGRITA CENTRADO")                \
  X("flat", FLAT, false, 90, DrawFlat, 10, 140, "Texto de SOLO 1 COLOR. No gradiente")                    \
  X("mirrored", MIRRORED, false, 104, DrawMirrored, 16, 155, "Texto INVERTIDO")

// The rows' number.
#define TEXTFX_STYLE_ONE(...) +1
const int kStyleCount = 0 TEXTFX_STYLES(TEXTFX_STYLE_ONE);
#undef TEXTFX_STYLE_ONE
