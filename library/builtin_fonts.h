// SPDX-License-Identifier: Zlib
#pragma once

// The demo's two font files and its palette, compiled in from assets/ at
// build time.

#include <stddef.h>
#include <stdint.h>

struct BuiltinFont {
  const char* name;
  // The whole file; its 8x16 glyph table starts headerBytes in and runs to
  // its end, 16 bytes per character code.
  const uint8_t* bytes;
  size_t size;
  size_t headerBytes;
};

const int kBuiltinFontCount = 2;
extern const BuiltinFont kBuiltinFonts[kBuiltinFontCount];

// tex.pal: 256 entries of 6-bit red, green and blue.
extern const uint8_t kDemoPalette[768];
