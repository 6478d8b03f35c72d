// SPDX-License-Identifier: Zlib
#pragma once

// FreeType's reading of a font, for the tests: its own PCF, BDF, TrueType
// and OpenType drivers, nothing of ours, every glyph rendered to one byte a
// pixel, so that what the library loads can be compared with it glyph for
// glyph.

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct FreeTypeGlyph {
  int left = 0;     // columns from the pen to the bitmap's column 0
  int top = 0;      // rows from the bitmap's row 0 up to the baseline
  int width = 0, height = 0;
  int advance = 0;  // whole pixels
  std::vector<uint8_t> pixels;  // width x height, 1 where lit
};

struct FreeTypeFont {
  std::string failure;  // empty when FreeType read it
  int ascent = 0, descent = 0;
  bool unicode = false;  // codes are code points; else the font's own codes
  std::map<uint32_t, FreeTypeGlyph> glyphs;  // by character code
};

// The font in bytes as FreeType reads it: a bitmap font at its own size,
// a scalable one at pixels (monochrome, hinted for it).
FreeTypeFont ReadWithFreeType(const std::vector<uint8_t>& bytes, int pixels);
