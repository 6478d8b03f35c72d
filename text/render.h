// SPDX-License-Identifier: Zlib
#pragma once

// The ten styled renderers. Each draws one line of text into a frame with the
// glyphs of CurrentFont, writing only the pixels its glyphs light (and, in
// the shadowed styles, their shadows), so the frame shows around the letters.
//
// Placement: characters count from 1, so the first cell begins one glyph
// advance right of x (8 columns, 16 in the quadruple styles). y is the frame
// row of glyph row 0. Offsets are row*320 + column in 16-bit arithmetic and
// never clipped: a column past either edge lands on the neighbouring row.
// Keeping the line inside the frame is the caller's duty; a write whose
// offset comes out at 64000 or more is dropped, so nothing beyond the frame
// ever changes.
//
// Colours: the gradient colour of a lit pixel in glyph row r, column k is
// (base - r - k) mod 256; shadows are index 0.
//
// A renderer never reads the frame, keeps nothing between calls and draws
// nothing for an empty text, not even reading the font.

#include <stdint.h>

#include "display.h"

// A byte string of 0 to 255 characters. Every byte, 0 included, selects the
// glyph of that code: there is no terminator.
struct Text {
  uint8_t length;
  uint8_t bytes[255];
};

// Every font pixel as a 2x2 block; rows y to y+31.
void DrawQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// The grid of DrawQuad with only the top-left pixel of each block.
void DrawDottedQuad(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// Normal size, shadow one pixel right and down.
void DrawShadowed(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// Normal size, every lit pixel in baseColour itself, no shadow.
void DrawFlat(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// Glyph row r drawn r columns left of its upright place; shadow.
void DrawItalic(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// Every lit pixel written one row below itself, then in its own row.
void DrawBold(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
// The centred styles take x = 150 - 4*n for a text of n characters.
void DrawBoldCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour);
void DrawCentered(FramePtr target, int16_t y, Text text, uint8_t baseColour);
void DrawCenteredItalic(FramePtr target, int16_t y, Text text, uint8_t baseColour);
// Each glyph reversed left to right, in a cell seven columns left of the
// upright one; shadow.
void DrawMirrored(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);

// Any of the ten as one type, LineRenderer<DrawCentered>() and the like
// taking an x they ignore (styles.h's draw column names them all).
typedef void (*DrawLine)(FramePtr target, int16_t x, int16_t y, Text text, uint8_t baseColour);
template <void (*draw)(FramePtr, int16_t, Text, uint8_t)>
void IgnoringX(FramePtr target, int16_t, int16_t y, Text text, uint8_t baseColour) {
  draw(target, y, text, baseColour);
}
template <DrawLine draw>
constexpr DrawLine LineRenderer() {
  return draw;
}
template <void (*draw)(FramePtr, int16_t, Text, uint8_t)>
constexpr DrawLine LineRenderer() {
  return IgnoringX<draw>;
}
