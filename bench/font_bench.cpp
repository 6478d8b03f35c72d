// SPDX-License-Identifier: Zlib
// Loading a large font and drawing a line with it, beside FreeType doing
// the same with the same file: Debian's Unifont PCF (57,000 glyphs), and X's
// 9x18 and spleen's 8x16 for a banner. Each run starts from the file's
// bytes in memory, unpacked, as both readers take them; the load takes the
// whole font, the line the glyphs of a 44-character text.
//
// Counters: font_bytes is the memory one loaded font takes (malloc's count
// of what the load kept), glyph_bytes the file's own bitmap table, which
// the font keeps.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "textfx/textfx.h"

namespace {

const char kUnifont[] = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
const char kLine[] = "The quick brown fox jumps over the lazy dog \xe4\xb8\xad\xe6\x96\x87";

std::vector<uint8_t> Unpacked(const char* path) {
  std::vector<uint8_t> bytes;
  gzFile file = gzopen(path, "rb");
  if (!file) return bytes;
  uint8_t block[1 << 16];
  for (int n; (n = gzread(file, block, sizeof block)) > 0;) bytes.insert(bytes.end(), block, block + n);
  gzclose(file);
  return bytes;
}

// The size of a PCF's bitmap table, from its table of contents.
size_t BitmapTableBytes(const std::vector<uint8_t>& pcf) {
  auto le32 = [&](size_t at) {
    return uint32_t{pcf[at]} | uint32_t{pcf[at + 1]} << 8 | uint32_t{pcf[at + 2]} << 16 | uint32_t{pcf[at + 3]} << 24;
  };
  const uint32_t tables = le32(4);
  for (uint32_t i = 0; i < tables; ++i)
    if (le32(8 + 16 * i) == 1u << 3) return le32(8 + 16 * i + 8);
  return 0;
}

// The line drawn into a picture as wide and high as its box.
void DrawLine(const tfx_font* font, std::vector<uint8_t>& picture) {
  const tfx_box box = tfx_measure(font, TFX_SHADOWED, kLine, strlen(kLine));
  picture.assign(size_t(box.width) * box.height, 0);
  tfx_draw(picture.data(), box.width, box.height, box.width, -box.x, -box.y, font, TFX_SHADOWED, kLine,
           strlen(kLine), 24);
}

void LibraryLoadAndLine(benchmark::State& state, const char* path) {
  const std::vector<uint8_t> bytes = Unpacked(path);
  if (bytes.empty()) {
    state.SkipWithError((std::string(path) + " is missing").c_str());
    return;
  }
  std::vector<uint8_t> picture;
  size_t kept = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    int error;
    tfx_font* font = tfx_font_load(bytes.data(), bytes.size(), &error);
    kept = mallinfo2().uordblks - before;
    DrawLine(font, picture);
    benchmark::DoNotOptimize(picture.data());
    tfx_font_free(font);
  }
  state.counters["font_bytes"] = double(kept);
  state.counters["glyph_bytes"] = double(BitmapTableBytes(bytes));
}

// FreeType's PCF driver opening the same bytes and rendering the line's
// glyphs, monochrome, into a picture of the same kind.
void FreeTypeOpenAndLine(benchmark::State& state, const char* path) {
  const std::vector<uint8_t> bytes = Unpacked(path);
  FT_Library library;
  if (bytes.empty() || FT_Init_FreeType(&library)) {
    state.SkipWithError((std::string(path) + " is missing, or FreeType").c_str());
    return;
  }
  std::vector<uint8_t> picture(64 * 1024);
  for (auto _ : state) {
    FT_Face face;
    FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
    FT_Select_Size(face, 0);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    long pen = 0;
    for (const uint8_t* at = reinterpret_cast<const uint8_t*>(kLine); *at;) {
      uint32_t code = *at++;
      if (code >= 0xE0) code = (code & 0x0F) << 12 | (at[0] & 0x3Fu) << 6 | (at[1] & 0x3Fu), at += 2;
      FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
          if (bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8) & 1) picture[(y * 1024 + pen + x) % picture.size()] = 24;
      pen += face->glyph->advance.x >> 6;
    }
    benchmark::DoNotOptimize(picture.data());
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

BENCHMARK_CAPTURE(LibraryLoadAndLine, Unifont, kUnifont)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FreeTypeOpenAndLine, Unifont, kUnifont)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibraryLoadAndLine, 9x18, "/usr/share/fonts/X11/misc/9x18.pcf.gz")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FreeTypeOpenAndLine, 9x18, "/usr/share/fonts/X11/misc/9x18.pcf.gz")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibraryLoadAndLine, Spleen8x16, "/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FreeTypeOpenAndLine, Spleen8x16, "/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
