// SPDX-License-Identifier: Zlib
// tfx_draw and tfx_measure over any text, pen, picture size, stride, style
// and font.
//
// Input: byte 0 the style (mod 7); byte 1 the font: 0 "vga", 1 "broadway",
// 2 a table of the cell size in bytes 2-3 (each mod 32, plus 1) whose glyph
// bits are the bytes after the text, anything else the bytes after the text
// through tfx_font_load (an input it refuses ends there); bytes 4-5 and 6-7
// the pen (little-endian, signed, times 1 + byte 12 / 64); bytes 8 and 9 the
// picture's width and height (mod 64, plus 1); byte 10 the stride's extra
// bytes (low 2 bits) and sign (bit 7); byte 11 the colour; byte 12 a pen
// scale; byte 13 the text's length, whose bytes follow.
//
// What must hold: nothing outside the width x height pixels changes (guard
// bytes around the picture and between its rows, ASan around the whole);
// every pixel tfx_draw writes lies in the box tfx_measure gives, shifted to
// the pen; a text the box says lights nothing writes nothing.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "font_data.h"
#include "textfx/textfx.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "library_fuzz: %s\n", what);
  abort();
}

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t At(size_t i) const { return i < size ? data[i] : 0; }
};

const size_t kHeader = 14;
const size_t kGuard = 48;

// A font of the loaders' layout over fuzzed glyph bits, bits past the width
// cleared as the layout has them.
struct BitsFont {
  tfx_font font;
  std::vector<uint8_t> glyphs;
  BitsFont(int width, int height, const uint8_t* bits, size_t count) {
    const int rowBytes = (width + 7) / 8;
    glyphs.assign(size_t{256} * height * rowBytes, 0);
    for (size_t i = 0; i < glyphs.size() && count; ++i) glyphs[i] = bits[i % count];
    const int tail = width % 8;
    if (tail)
      for (size_t i = rowBytes - 1; i < glyphs.size(); i += rowBytes)
        glyphs[i] &= static_cast<uint8_t>(0xFF00 >> tail);
    font = tfx_font{};
    font.width = static_cast<uint8_t>(width);
    font.height = static_cast<uint8_t>(height);
    font.rowBytes = static_cast<uint8_t>(rowBytes);
    font.glyphCount = 256;
    font.glyphs = glyphs.data();
    font.replacement = '?';
  }
};

struct FontDeleter {
  void operator()(tfx_font* font) const { tfx_font_free(font); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input in{data, size};
  if (size < kHeader) return 0;
  const tfx_style style = static_cast<tfx_style>(in.At(0) % 7);
  const int scale = 1 + in.At(12) / 64;
  const int penX = static_cast<int16_t>(in.At(4) | in.At(5) << 8) * scale;
  const int penY = static_cast<int16_t>(in.At(6) | in.At(7) << 8) * scale;
  const int width = 1 + in.At(8) % 64;
  const int height = 1 + in.At(9) % 64;
  const ptrdiff_t span = width + (in.At(10) & 3);
  const ptrdiff_t stride = in.At(10) & 0x80 ? -span : span;
  const uint8_t colour = in.At(11);
  const size_t textLength = in.At(13) < size - kHeader ? in.At(13) : size - kHeader;
  // The text in a block of its own, so that ASan sees a read past its end.
  std::vector<char> text(data + kHeader, data + kHeader + textLength);
  const uint8_t* rest = data + kHeader + textLength;
  const size_t restSize = size - kHeader - textLength;

  static tfx_font* const builtins[2] = {tfx_font_builtin("vga"), tfx_font_builtin("broadway")};
  std::unique_ptr<tfx_font, FontDeleter> loaded;
  std::unique_ptr<BitsFont> bits;
  const tfx_font* font;
  if (in.At(1) < 2) {
    font = builtins[in.At(1)];
  } else if (in.At(1) == 2) {
    bits.reset(new BitsFont(1 + in.At(2) % 32, 1 + in.At(3) % 32, rest, restSize));
    font = &bits->font;
  } else {
    int error = 0;
    loaded.reset(tfx_font_load(rest, restSize, &error));
    if (!loaded) {
      Require(error != TFX_OK, "a refused font without an error");
      Require(tfx_error_text(error) != nullptr, "no error text");
      return 0;
    }
    font = loaded.get();
  }
  Require(font != nullptr, "no font");

  // Guards before the first row and after the last; the stride's extra bytes
  // between rows are guards too.
  std::vector<uint8_t> memory(2 * kGuard + static_cast<size_t>(span) * height);
  const size_t topRow = kGuard + (stride < 0 ? static_cast<size_t>(span) * (height - 1) : 0);
  const tfx_box box = tfx_measure(font, style, text.data(), text.size());
  Require(box.width >= 0 && box.height >= 0, "a negative box");
  Require((box.width == 0) == (box.height == 0), "a box empty one way only");
  for (const uint8_t fill : {0x00, 0xFF}) {
    memset(memory.data(), fill, memory.size());
    tfx_draw(memory.data() + topRow, width, height, stride, penX, penY, font, style, text.data(),
             text.size(), colour);
    for (size_t i = 0; i < memory.size(); ++i) {
      if (memory[i] == fill) continue;
      const ptrdiff_t offset = static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(topRow);
      // Row and column of the byte in the picture's own terms.
      ptrdiff_t row = offset / stride;
      ptrdiff_t column = offset - row * stride;
      if (column < 0) {
        row += stride < 0 ? 1 : -1;
        column = offset - row * stride;
      }
      Require(offset >= (stride < 0 ? (height - 1) * stride : 0) &&
                  offset < (stride < 0 ? span : (height - 1) * stride + span),
              "a write outside the picture's rows");
      Require(column < width && row >= 0 && row < height, "a write outside width x height");
      const int64_t x = column - int64_t{penX};
      const int64_t y = row - int64_t{penY};
      Require(x >= box.x && x < int64_t{box.x} + box.width && y >= box.y &&
                  y < int64_t{box.y} + box.height,
              "a write outside the measured box");
    }
  }
  return 0;
}
