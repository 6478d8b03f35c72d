// SPDX-License-Identifier: Zlib
#include "freetype_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// Opens the font from memory, sets a size, picks a charmap, then walks it and copies each rendered
// glyph out. The size comes first because the metrics and the rendering depend on it. If FreeType
// cannot start or open the face, the result carries only failure.
FreeTypeFont ReadWithFreeType(const std::vector<uint8_t>& bytes, int pixels) {
  FreeTypeFont font;
  FT_Library library;
  if (FT_Init_FreeType(&library)) {
    font.failure = "FT_Init_FreeType failed";
    return font;
  }
  FT_Face face;
  // The face reads from bytes without copying them, so they must outlive it.
  if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face)) {
    font.failure = "FreeType reads no face";
    FT_Done_FreeType(library);
    return font;
  }
  if (FT_IS_SCALABLE(face)) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
  } else if (face->num_fixed_sizes > 0) {
    FT_Select_Size(face, 0);
  }
  font.ascent = int(face->size->metrics.ascender >> 6);
  font.descent = int(-face->size->metrics.descender >> 6);
  font.unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!font.unicode && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  FT_UInt index;
  // Index 0 ends the walk, at once for an empty charmap.
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) continue;
    const FT_GlyphSlot slot = face->glyph;
    FreeTypeGlyph glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(slot->bitmap.width);
    glyph.height = int(slot->bitmap.rows);
    // Rounds 26.6 fixed point to nearest: 480 (7.5 pixels) gives 512 >> 6 = 8.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    glyph.pixels.resize(size_t(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
      const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
      for (int x = 0; x < glyph.width; ++x) {
        // Mono rows keep the leftmost pixel in the high bit: x = 10 is bit 5 of byte 1.
        const bool lit = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
        glyph.pixels[size_t(y) * glyph.width + x] = lit;
      }
    }
    font.glyphs.emplace(uint32_t(code), std::move(glyph));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return font;
}
