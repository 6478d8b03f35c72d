// SPDX-License-Identifier: Zlib
#include "ansi.h"

#include <string.h>

#include "cells.h"

namespace {

CellStyle StyleOf(AnsiColours colours) {
  CellStyle style = {};
  style.colours256 = colours == kAnsi256;
  style.colours16 = colours == kAnsi16;
  style.colourless = colours == kAnsiNone;
  return style;
}

// Text made into the caller's buffer, as long as it fits.
struct Filling {
  char* out;
  size_t capacity;
  size_t at;
  bool overflow;
};

void Fill(const uint8_t* bytes, size_t count, void* context) {
  Filling* filling = static_cast<Filling*>(context);
  if (filling->overflow || count > filling->capacity - filling->at) {
    filling->overflow = true;
    return;
  }
  memcpy(filling->out + filling->at, bytes, count);
  filling->at += count;
}

}  // namespace

size_t AnsiMostBytes(uint32_t width, uint32_t height) {
  // A cell: "\e[38;2;255;255;255;48;2;255;255;255m" and a three-byte glyph;
  // a row: "\e[0m\n".
  return (size_t{height} + 1) / 2 * (size_t{width} * 39 + 5);
}

size_t EncodeAnsi(const IndexedPicture& picture, AnsiColours colours, char* out, size_t capacity) {
  Filling filling = {out, capacity, 0, false};
  StreamAnsi(picture, colours, Fill, &filling);
  return filling.overflow ? 0 : filling.at;
}

void StreamAnsi(const IndexedPicture& picture, AnsiColours colours, ByteSink write, void* context) {
  uint8_t buffer[kFramePieceBytes];
  EncodeCells(picture, kAsText, StyleOf(colours), FrameOutput{buffer, sizeof buffer, write, context});
}
