// SPDX-License-Identifier: Zlib
// Fonts only FreeType reads (TrueType, OpenType, OTB, Windows FON and FNT,
// WOFF, Type 1), rendered at load to the library's glyphs with metrics.
// This file is the library's one use of FreeType. FreeType is mapped at run
// time (libfreetype.so.6), by the first load that needs it, so that neither
// the library nor textfx-render links it: a run that reads a PSF or PCF
// never maps it, and a system without it loses only these fonts. A build
// without FreeType's header (TEXTFX_HAVE_FREETYPE unset: the WebAssembly
// page, or a system without libfreetype-dev) leaves it out; the calls then
// read the library's own formats alone and say what else needs FreeType.

#include <stdlib.h>
#include <string.h>

#pragma GCC visibility push(default)
#include "textfx/textfx.h"
#pragma GCC visibility pop

#include "font_data.h"
#include "formats/font_builder.h"
#include "formats/formats.h"
#include "loading.h"

#if defined(TEXTFX_HAVE_FREETYPE)
#include <dlfcn.h>
#include <pthread.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

bool StartsWith(const uint8_t* bytes, size_t size, const char* signature, size_t length) {
  return size >= length && memcmp(bytes, signature, length) == 0;
}

// The signatures of what FreeType reads and the library does not: an sfnt
// (TrueType, OpenType, OTB, a collection), WOFF and WOFF2, a Windows
// executable (FON) or a bare FNT resource (version 2 or 3).
bool LooksLikeFreeTypes(const uint8_t* bytes, size_t size) {
  static const char* const kSignatures[] = {"\x00\x01\x00\x00", "OTTO", "true", "typ1", "ttcf", "wOFF", "wOF2", "%!PS",
                                           "%!Fo"};
  for (const char* signature : kSignatures)
    if (StartsWith(bytes, size, signature, 4)) return true;
  // A Type 1 font in its PFB segments.
  if (StartsWith(bytes, size, "\x80\x01", 2)) return true;
  return StartsWith(bytes, size, "MZ", 2) || StartsWith(bytes, size, "\x00\x02", 2) ||
         StartsWith(bytes, size, "\x00\x03", 2);
}

#if defined(TEXTFX_HAVE_FREETYPE)

const int kDefaultPixels = 16;

#define TEXTFX_FREETYPE_FUNCTIONS(F)                                                                       \
  F(Init_FreeType) F(Done_FreeType) F(New_Memory_Face) F(Done_Face) F(Set_Pixel_Sizes) F(Select_Size)     \
  F(Select_Charmap) F(Set_Charmap) F(Get_First_Char) F(Get_Next_Char) F(Load_Glyph)

// FreeType's FT_name is reached as ft->name.
struct FreeTypeFunctions {
#define TEXTFX_FREETYPE_ENTRY(name) decltype(&::FT_##name) name;
  TEXTFX_FREETYPE_FUNCTIONS(TEXTFX_FREETYPE_ENTRY)
#undef TEXTFX_FREETYPE_ENTRY
};

FreeTypeFunctions gFreeType;
bool gHaveFreeType = false;
pthread_once_t gFreeTypeOnce = PTHREAD_ONCE_INIT;

void MapFreeType() {
  void* library = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  static const char* const kNames[] = {
#define TEXTFX_FREETYPE_NAME(name) "FT_" #name,
      TEXTFX_FREETYPE_FUNCTIONS(TEXTFX_FREETYPE_NAME)
#undef TEXTFX_FREETYPE_NAME
  };
  void** entries = reinterpret_cast<void**>(&gFreeType);
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    entries[i] = dlsym(library, kNames[i]);
    if (!entries[i]) return;
  }
  gHaveFreeType = true;
}

// The table, or null where libfreetype.so.6 cannot be mapped; mapped once,
// whatever the threads that ask.
const FreeTypeFunctions* FreeType() {
  pthread_once(&gFreeTypeOnce, MapFreeType);
  return gHaveFreeType ? &gFreeType : nullptr;
}

// One FreeType library and face over bytes, released as it goes out of
// scope.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FreeType()->Done_Face(face);
    if (library) FreeType()->Done_FreeType(library);
  }
  bool Open(const uint8_t* bytes, size_t size, long index) {
    if (!library && FreeType()->Init_FreeType(&library)) return false;
    if (face) FreeType()->Done_Face(face), face = nullptr;
    return FreeType()->New_Memory_Face(library, bytes, static_cast<FT_Long>(size), index, &face) == 0;
  }
};

// A strike's size in pixels: its em, else its height (a FON's).
int StrikePixels(const FT_Bitmap_Size& strike) {
  return strike.y_ppem ? static_cast<int>((strike.y_ppem + 32) >> 6) : strike.height;
}

// The rendered glyphs before the font is laid out: their metrics, and their
// bitmaps one after another, each row (width + 7) / 8 bytes.
struct Rendered {
  GlyphMetrics* metrics = nullptr;
  size_t count = 0;
  uint8_t* bitmaps = nullptr;
  size_t bytes = 0, capacity = 0;
  ~Rendered() {
    free(metrics);
    free(bitmaps);
  }
  bool Reserve(size_t more) {
    if (capacity - bytes >= more) return true;
    size_t grown = capacity ? capacity : 65536;
    while (grown - bytes < more) grown *= 2;
    uint8_t* block = static_cast<uint8_t*>(realloc(bitmaps, grown));
    if (!block) return false;
    bitmaps = block;
    capacity = grown;
    return true;
  }
};

// Renders glyph index into slot g of rendered: monochrome, hinted for it,
// a strike's own bitmap where the size selected has one. A grey bitmap (a
// strike of grey pixels) is cut at half.
int RenderGlyph(FT_Face face, FT_UInt index, int ascent, Rendered* rendered, size_t g) {
  GlyphMetrics& m = rendered->metrics[g];
  m = GlyphMetrics{};
  if (FreeType()->Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return TFX_OK;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const long advance = (slot->advance.x + 32) >> 6;
  const long width = bitmap.width, height = bitmap.rows;
  const bool drawable = bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
  const long side = kMaxGlyphSide;
  if (width > side || height > side || advance > side) return TFX_ERROR_CELL_SIZE;
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  m.advance = static_cast<uint16_t>(advance < 0 ? 0 : advance);
  if (!drawable || width == 0 || height == 0) return TFX_OK;
  if (!rendered->Reserve(rowBytes * static_cast<size_t>(height))) return TFX_ERROR_MEMORY;
  uint8_t* out = rendered->bitmaps + rendered->bytes;
  for (long y = 0; y < height; ++y, out += rowBytes) {
    const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      memcpy(out, row, rowBytes);
      if (width % 8) out[rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> (width % 8));
    } else {
      memset(out, 0, rowBytes);
      for (long x = 0; x < width; ++x)
        if (row[x] >= 128) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  m.offset = static_cast<uint32_t>(rendered->bytes);
  m.left = static_cast<int16_t>(slot->bitmap_left);
  m.top = static_cast<int16_t>(ascent - slot->bitmap_top);
  m.width = static_cast<uint16_t>(width);
  m.height = static_cast<uint16_t>(height);
  m.stride = static_cast<uint16_t>(rowBytes);
  if (slot->bitmap_left < -2 * side || slot->bitmap_left > 2 * side || ascent - slot->bitmap_top < -2 * side ||
      ascent - slot->bitmap_top > 2 * side) {
    return TFX_ERROR_CELL_SIZE;
  }
  rendered->bytes += rowBytes * static_cast<size_t>(height);
  return TFX_OK;
}

// Every character of the face's Unicode map (else its first map's codes,
// taken as code points) rendered at the size selected.
tfx_font* RenderFace(FT_Face face, int* error) {
  if (FreeType()->Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0) {
    FreeType()->Set_Charmap(face, face->charmaps[0]);
  }
  const FT_Size_Metrics& size = face->size->metrics;
  const long ascent = (size.ascender + 63) >> 6, descent = (-size.descender + 63) >> 6;
  if (ascent + descent < 1 || ascent + descent > static_cast<long>(kMaxGlyphSide)) {
    *error = TFX_ERROR_CELL_SIZE;
    return nullptr;
  }
  // Each glyph is rendered once, however many characters share it.
  const size_t glyphs = face->num_glyphs > 0 ? static_cast<size_t>(face->num_glyphs) : 0;
  uint32_t* ours = static_cast<uint32_t*>(malloc((glyphs ? glyphs : 1) * sizeof(uint32_t)));
  if (!ours) {
    *error = TFX_ERROR_MEMORY;
    return nullptr;
  }
  memset(ours, 0xFF, glyphs * sizeof(uint32_t));
  size_t characters = 0, used = 0;
  FT_UInt index;
  for (FT_ULong code = FreeType()->Get_First_Char(face, &index); index != 0; code = FreeType()->Get_Next_Char(face, code, &index)) {
    if (code > 0x10FFFF || index >= glyphs) continue;
    ++characters;
    if (ours[index] == UINT32_MAX) ours[index] = static_cast<uint32_t>(used++);
  }
  Rendered rendered;
  rendered.metrics = static_cast<GlyphMetrics*>(calloc(used ? used : 1, sizeof(GlyphMetrics)));
  int failure = rendered.metrics ? TFX_OK : TFX_ERROR_MEMORY;
  for (size_t g = 0; failure == TFX_OK && g < glyphs; ++g) {
    if (ours[g] != UINT32_MAX) failure = RenderGlyph(face, static_cast<FT_UInt>(g), static_cast<int>(ascent), &rendered, ours[g]);
  }
  FontBuilder builder;
  if (failure == TFX_OK && used == 0) failure = TFX_ERROR_MALFORMED;
  if (failure == TFX_OK && !StartPlacedFont(&builder, static_cast<unsigned>(ascent + descent), used,
                                            rendered.bytes, characters, 0, &failure)) {
    free(ours);
    *error = failure;
    return nullptr;
  }
  if (failure != TFX_OK) {
    free(ours);
    *error = failure;
    return nullptr;
  }
  memcpy(builder.glyphs, rendered.bitmaps, rendered.bytes);
  memcpy(builder.metrics, rendered.metrics, used * sizeof(GlyphMetrics));
  for (FT_ULong code = FreeType()->Get_First_Char(face, &index); index != 0; code = FreeType()->Get_Next_Char(face, code, &index)) {
    if (code > 0x10FFFF || index >= glyphs) continue;
    const uint32_t codePoint = static_cast<uint32_t>(code);
    AddMapping(&builder, &codePoint, 1, ours[index]);
  }
  free(ours);
  return FinishFont(&builder, error);
}

// The face of bytes at pixels: a scalable one set to that em, a bitmap one
// (or a FON's faces, one a strike) at its strike of that size; pixels 0
// takes a bitmap font's first strike, else kDefaultPixels.
tfx_font* LoadThroughFreeType(Face* face, const uint8_t* bytes, size_t size, int pixels, int* error) {
  if (!face->Open(bytes, size, 0)) {
    *error = TFX_ERROR_FORMAT;
    return nullptr;
  }
  if (FT_IS_SCALABLE(face->face)) {
    if (FreeType()->Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixels ? pixels : kDefaultPixels))) {
      *error = TFX_ERROR_SIZE;
      return nullptr;
    }
    return RenderFace(face->face, error);
  }
  const long faces = face->face->num_faces;
  for (long f = 0; f < faces; ++f) {
    if (f > 0 && !face->Open(bytes, size, f)) break;
    for (int s = 0; s < face->face->num_fixed_sizes; ++s) {
      if (pixels && StrikePixels(face->face->available_sizes[s]) != pixels) continue;
      if (FreeType()->Select_Size(face->face, s)) continue;
      return RenderFace(face->face, error);
    }
  }
  *error = TFX_ERROR_SIZE;
  return nullptr;
}

#endif

}  // namespace

tfx_font* tfx_font_load_sized(const void* bytes, size_t size, int pixels, int* error) {
  int code = TFX_ERROR_ARGUMENT;
  tfx_font* font = nullptr;
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  uint8_t* unpacked = nullptr;
  if (pixels < 0 || pixels > 256) {
    code = TFX_ERROR_SIZE;
  } else if (data && size && UnpackFontBytes(&data, &size, &unpacked, &code)) {
    bool parsed = false;
#if defined(TEXTFX_HAVE_FREETYPE)
    // What FreeType cannot open may still be a headerless table.
    if (!HasOwnSignature(data, size) && LooksLikeFreeTypes(data, size)) {
      Face face;
      font = LoadThroughFreeType(&face, data, size, pixels, &code);
      parsed = font || code != TFX_ERROR_FORMAT;
    }
#endif
    if (!parsed) font = ParseFont(data, size, &code);
#if !defined(TEXTFX_HAVE_FREETYPE)
    if (!font && code == TFX_ERROR_FORMAT && LooksLikeFreeTypes(data, size)) code = TFX_ERROR_NO_FREETYPE;
#endif
  }
  free(unpacked);
  if (error) *error = font ? TFX_OK : code;
  return font;
}

int tfx_font_sizes(const void* bytes, size_t size, int* sizes, int capacity) {
  int count = 0;
#if defined(TEXTFX_HAVE_FREETYPE)
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  if (!data || !size || !LooksLikeFreeTypes(data, size) || !FreeType()) return 0;
  Face face;
  for (long f = 0; face.Open(data, size, f); ++f) {
    for (int s = 0; s < face.face->num_fixed_sizes; ++s) {
      const int pixels = StrikePixels(face.face->available_sizes[s]);
      bool seen = false;
      for (int i = 0; i < count && i < capacity; ++i) seen |= sizes[i] == pixels;
      if (seen) continue;
      if (sizes && count < capacity) sizes[count] = pixels;
      ++count;
    }
    if (f + 1 >= face.face->num_faces) break;
  }
#else
  (void)bytes, (void)size, (void)sizes, (void)capacity;
#endif
  return count;
}

int tfx_have_freetype(void) {
#if defined(TEXTFX_HAVE_FREETYPE)
  return FreeType() != nullptr;
#else
  return 0;
#endif
}
