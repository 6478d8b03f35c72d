// SPDX-License-Identifier: Zlib
#pragma once

// A loaded font as the library keeps it: one malloc block holding this
// struct, the glyph bitmaps and the Unicode table, so tfx_font_free is one
// free(). Read-only once made.

#include <stddef.h>
#include <stdint.h>

// The most code points one mapping holds, its first included: real tables
// pair a letter with a mark or two.
const unsigned kMaxSequence = 16;

// A code point, or a sequence of them (a letter and its combining marks),
// that draws one glyph.
struct FontMapping {
  uint32_t first;      // the first code point
  uint32_t glyph;      // index into the glyphs
  uint32_t sequence;   // index of the rest of the sequence in sequencePool
  uint32_t extra;      // code points after first, below kMaxSequence; 0 for a
                       // single code point
};

struct tfx_font {
  uint8_t width;       // 1 to 32
  uint8_t height;      // 1 to 32
  uint8_t rowBytes;    // (width + 7) / 8
  uint32_t glyphCount; // at least 1
  // glyphCount * height * rowBytes bytes: glyph g's row r starts at
  // (g * height + r) * rowBytes; bit 7 of each byte is its leftmost column,
  // and bits past width are 0.
  const uint8_t* glyphs;
  // Sorted by first, then by extra descending (longest sequence first), then
  // by the rest of the sequence code point by code point, then by glyph: a
  // lookup tries the longest sequences first, and finds its match among the
  // sequences of one length by bisection, so a table of millions of
  // sequences on one letter costs each character a few dozen steps. Without
  // a table (mapCount 0) code points map as codepage 437 to glyphs 0 to 255.
  uint32_t mapCount;
  const FontMapping* map;
  const uint32_t* sequencePool;
  // The glyph for a character the font lacks: its U+FFFD, else its "?",
  // else glyph 0.
  uint32_t replacement;
};

// Makes a font from a file's bytes (every format the library reads, told by
// content), in one malloc block. Returns null and sets *error (a TFX_ERROR_
// code) on failure; never reads outside bytes[0..size).
tfx_font* ParseFont(const uint8_t* bytes, size_t size, int* error);
