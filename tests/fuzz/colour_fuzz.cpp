// SPDX-License-Identifier: Zlib
// Colours as people write them, and tfx_draw_rgba over any of them: the
// list reader says which item is bad within the text and never writes past
// its capacity, every item it reads reads alone as the same colour, and a
// drawing in any paint writes only inside its picture.
//
// Input: byte 0 the fill (mod 5, one past the last), byte 1 the style
// (mod 7), byte 2 the outline's width (mod 10: 9 is refused), byte 3 the
// pen's offset; then the colours, up to a zero byte, and the text.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "textfx/textfx.h"

namespace {

tfx_font* Vga() {
  static tfx_font* font = tfx_font_builtin("vga");
  return font;
}

bool Same(const tfx_rgba& a, const tfx_rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  const char* colours = reinterpret_cast<const char*>(data + 4);
  const size_t rest = size - 4;
  const void* zero = memchr(colours, 0, rest);
  const size_t listLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - colours) : rest;
  const char* text = colours + listLength + (zero ? 1 : 0);
  const size_t textLength = rest - listLength - (zero ? 1 : 0);

  // One more entry than the reader may take, which it must leave alone.
  tfx_rgba stops[TFX_MOST_STOPS + 1];
  memset(stops, 0xA5, sizeof stops);
  size_t bad = 0, badLength = 0;
  const int count = tfx_colour_list_parse(colours, listLength, stops, TFX_MOST_STOPS, &bad, &badLength);
  if (count < -2 || count > TFX_MOST_STOPS) abort();
  if (count < 0 && (bad > listLength || badLength > listLength - bad || badLength == 0)) abort();
  const tfx_rgba untouched = stops[TFX_MOST_STOPS];
  memset(&stops[TFX_MOST_STOPS], 0xA5, sizeof stops[0]);
  if (!Same(untouched, stops[TFX_MOST_STOPS])) abort();
  tfx_rgba one;
  if (tfx_colour_parse(colours, listLength, &one) && count == 1 && !Same(one, stops[0])) abort();

  tfx_paint paint = {};
  const int fill = data[0] % 5;
  memcpy(&paint.fill, &fill, sizeof fill);
  paint.colour = data[3];
  paint.solid = count > 0 ? stops[0] : tfx_rgba{255, 0, 0, 255};
  paint.stops = count > 0 ? stops : nullptr;
  paint.stop_count = count > 0 ? count : 0;
  paint.rainbow_period = data[3];
  paint.rainbow_offset = -int64_t{data[3]} * 1000;
  paint.shadow = count > 1 ? &stops[1] : nullptr;
  paint.outline = count > 2 ? stops[2] : tfx_rgba{0, 0, 255, 255};
  paint.outline_width = data[2] % 10;
  // A picture of 40 x 24 with a guard band around it that nothing may touch.
  const int width = 40, height = 24, guard = 64;
  const ptrdiff_t stride = 4 * (width + 2);
  std::vector<uint8_t> memory(2 * guard + stride * height, 0x5A);
  uint8_t* pixels = memory.data() + guard;
  const int pen = static_cast<int8_t>(data[3]) / 4;
  const int drawn = tfx_draw_rgba(pixels, width, height, stride, pen, pen / 2, Vga(),
                                  static_cast<tfx_style>(data[1] % 7), text, textLength, &paint);
  const bool refused = fill > TFX_FILL_RAINBOW || paint.outline_width > TFX_MOST_OUTLINE ||
                       (fill == TFX_FILL_GRADIENT && count < 1);
  if (drawn != (refused ? 0 : 1)) abort();
  for (int i = 0; i < guard; ++i) {
    if (memory[i] != 0x5A || memory[memory.size() - 1 - i] != 0x5A) abort();
  }
  // The stride's spare bytes past each row's width stay as they were.
  for (int y = 0; y < height; ++y) {
    for (ptrdiff_t x = 4 * width; x < stride; ++x) {
      if (pixels[y * stride + x] != 0x5A) abort();
    }
  }
  return 0;
}
