// SPDX-License-Identifier: Zlib
#pragma once

// UTF-8 to code points, and code points to glyphs of a loaded font.

#include <stdint.h>

#include "font_data.h"

// Decodes the character at *at (at least one byte before end) and moves *at
// past it. A byte that cannot start a sequence, or a sequence cut short,
// surrogate, overlong or beyond U+10FFFF, gives U+FFFD and moves past its
// maximal subpart only (at least one byte): one replacement for each such
// subpart, as Unicode recommends.
uint32_t DecodeUtf8(const uint8_t** at, const uint8_t* end);

// The glyph for the character at *at (at least one byte before end), moving
// *at past it, and past the rest of the longest sequence of the font's map
// that the text goes on with. A font without a map takes codepage 437. A
// character the font lacks gives font->replacement. Always below
// font->glyphCount.
uint32_t FindGlyph(const tfx_font* font, const uint8_t** at, const uint8_t* end);

// The same, with the character's first code point in *codePoint: true where
// the font has a glyph for it, false where *glyph is the replacement.
bool LookUpGlyph(const tfx_font* font, const uint8_t** at, const uint8_t* end, uint32_t* codePoint,
                 uint32_t* glyph);

// Whether the code point is a combining mark drawn over the character
// before it: the blocks of combining diacritical marks (U+0300-036F,
// U+1AB0-1AFF, U+1DC0-1DFF, U+20D0-20FF, U+FE20-FE2F) and the
// nonspacing marks of Cyrillic, Hebrew, Arabic, Thai and the kana.
bool IsCombiningMark(uint32_t codePoint);
