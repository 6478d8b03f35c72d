// SPDX-License-Identifier: Zlib
#pragma once

// 8x16 bitmap fonts: the glyph table every renderer reads.
//
// A table holds 16 bytes per character code, code c at offset 16*c, one byte
// per glyph row from the top; bit 7 is the leftmost of the 8 columns. A
// complete table is 4096 bytes.

#include <stdint.h>

#include "platform.h"

struct Font {
  // First byte of the table, at the start of the block the load allocated;
  // null before the first load. A near pointer: a renderer reads the glyphs
  // while it writes the frame, so a 16-bit build keeps the fonts among the
  // program's own data and gives the frame alone a far segment.
  const uint8_t* glyphs;
  // Bytes of glyph rows the table holds. Rows at or past this offset were
  // never loaded; the renderers draw them as unlit.
  uint16_t tableBytes;
};

// The table the renderers draw from; replaced by each successful load.
extern Font CurrentFont;

const uint16_t kFontHeaderBytes = 18;

// Loads the named file into a new heap block of exactly the file's length and
// makes it CurrentFont. With hasHeader the first 18 bytes are read into
// scratch and dropped, and the rest fills the block from its first byte.
// The previous block stays allocated. Any failure ends the run with the
// failure report before CurrentFont changes; a file of 65536 bytes or more
// is refused (code 201) before anything is allocated, and with hasHeader a
// length under 18 bytes ends with code 100 at the header read before any
// read, whatever the file would deliver. No read asks for more bytes than
// its destination holds.
void LoadFont(const char* name, bool hasHeader);
