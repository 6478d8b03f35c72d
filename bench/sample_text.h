// SPDX-License-Identifier: Zlib
#pragma once

// What the benchmarks that run textfx-render's picture making draw and
// read.

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "styles.h"

// The demo's sample page's ten lines, in its order.
#define TEXTFX_SAMPLE_LINE(name, glyph, centred, colour, draw, x, y, line) line,
inline const char* const kSampleLines[kStyleCount] = {TEXTFX_STYLES(TEXTFX_SAMPLE_LINE)};
#undef TEXTFX_SAMPLE_LINE

// count lines, the sample lines over and over, each ended by "\n".
inline std::string SampleLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(kSampleLines[i % kStyleCount]) + "\n";
  return text;
}

// The whole file, or nothing where it cannot be read.
inline std::vector<uint8_t> ReadAll(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path, "rb");
  if (!file) return bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}
