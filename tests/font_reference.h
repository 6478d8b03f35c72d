// SPDX-License-Identifier: Zlib
#pragma once

// A second reading of the font formats, for the tests alone: written from
// the formats' own descriptions without the library's code, slow and plain
// (every glyph unpacked to one byte per pixel), so that the library's loader
// can be checked against it pixel by pixel.

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct ReferenceFont {
  int width = 0, height = 0;
  // Pixels of each glyph in file order, row after row, 1 where lit.
  std::vector<std::vector<uint8_t>> glyphs;
  // Each code point, or sequence, to its glyph index; where the file maps
  // one twice, its first mapping.
  std::map<std::u32string, size_t> unicode;
  bool hasTable = false;
  std::string failure;  // empty when the file was read
};

// The bytes of a file, gunzipped when its name ends in .gz; empty when it
// cannot be read.
std::vector<uint8_t> ReadFontFile(const std::string& path);

// PSF1, PSF2, PCF or BDF, told by signature.
ReferenceFont DecodeReference(const std::vector<uint8_t>& file);
