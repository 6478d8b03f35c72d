// SPDX-License-Identifier: Zlib
// textfx-render's picture over any text and layout settings: the PNG and
// the terminal text of every input are made within the sizes PlanRender
// gives, and the PNG's deflate stream inflates (zlib) to the rows the
// picture has, with a checksum that matches.
//
// Input: byte 0 the style (mod 7); byte 1 the alignment (mod 3); byte 2
// the wrap width (0 none); byte 3 the margin (mod 8); byte 4 the scale
// (mod 3, plus 1); byte 5 the background (255 transparent); byte 6 the
// colour; byte 7 the terminal colours (mod 4); the rest the text.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "compose.h"

namespace {

tfx_font* Vga() {
  static tfx_font* font = tfx_font_builtin("vga");
  return font;
}

uint32_t Big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 4096) return 0;
  RenderSettings s = {};
  s.font = Vga();
  s.style = static_cast<tfx_style>(data[0] % 7);
  s.align = static_cast<uint8_t>(data[1] % 3);
  s.wrapWidth = data[2];
  s.margin = data[3] % 8;
  s.scale = data[4] % 3 + 1;
  s.background = data[5] == 255 ? -1 : data[5];
  s.colour = data[6];
  int colours = data[7] % 4;
  const char* text = reinterpret_cast<const char*>(data + 8);
  size_t length = size - 8;
  RenderPlan plan;
  if (PlanRender(&s, text, length, &plan) != kRenderOk) abort();
  // Wide unwrapped lines make large pictures; the layout is what is fuzzed.
  if (uint64_t{plan.width} * plan.height > (1u << 15)) return 0;
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  std::vector<uint8_t> png(plan.pngMostBytes);
  size_t bytes = RenderPng(&s, text, length, workspace.data(), png.data(), png.size());
  if (bytes == 0 || bytes > png.size()) abort();
  // IHDR's size and depth, then the IDAT after PLTE (and tRNS).
  uint32_t width = Big32(&png[16]), height = Big32(&png[20]);
  unsigned depth = png[24];
  if (width != plan.width || height != plan.height) abort();
  size_t at = 8;
  std::vector<uint8_t> rows;
  while (at + 12 <= bytes) {
    uint32_t n = Big32(&png[at]);
    if (memcmp(&png[at + 4], "IDAT", 4) == 0) {
      size_t expected = (size_t{width} * depth + 7) / 8 * height + height;
      rows.resize(expected + 1);
      uLongf got = rows.size();
      if (uncompress(rows.data(), &got, &png[at + 8], n) != Z_OK || got != expected) abort();
    }
    if (crc32(0, &png[at + 4], n + 4) != Big32(&png[at + 8 + n])) abort();
    at += 12 + n;
  }
  if (at != bytes || rows.empty()) abort();
  std::vector<char> ansi(plan.ansiMostBytes);
  if (RenderAnsi(&s, text, length, colours, workspace.data(), ansi.data(), ansi.size()) == 0) abort();
  return 0;
}
