// SPDX-License-Identifier: Zlib
// The ten renderers over any position, text, base colour and font.
//
// Input: byte 0 picks the renderer (mod 10); bytes 1-2 and 3-4 are x and y
// (little-endian, signed); byte 5 the base colour; byte 6 the text's length,
// whose bytes follow (fewer when the input runs out); whatever is left is
// the font table, up to 65535 bytes. No bytes left at all stands for the
// state before any load.
//
// What must hold: the frame ends exactly as the straightforward walk below
// leaves it, which writes each pixel at (row*320 + column) mod 65536 and
// drops offsets of 64000 or more; nothing outside the 64000 bytes of the
// frame changes; nothing outside the font's bytes is read, and the font is
// not written.

#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "display.h"
#include "font.h"
#include "render.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "render_fuzz: %s\n", what);
  abort();
}

enum Style { kQuad, kDottedQuad, kShadowed, kFlat, kItalic, kBold, kMirrored };

struct Renderer {
  Style style;
  bool centred;
  void (*draw)(FramePtr, int16_t, int16_t, Text, uint8_t);
  void (*drawCentred)(FramePtr, int16_t, Text, uint8_t);
};

const Renderer kRenderers[10] = {
    {kQuad, false, DrawQuad, nullptr},
    {kDottedQuad, false, DrawDottedQuad, nullptr},
    {kShadowed, false, DrawShadowed, nullptr},
    {kFlat, false, DrawFlat, nullptr},
    {kItalic, false, DrawItalic, nullptr},
    {kBold, false, DrawBold, nullptr},
    {kBold, true, nullptr, DrawBoldCentered},
    {kShadowed, true, nullptr, DrawCentered},
    {kItalic, true, nullptr, DrawCenteredItalic},
    {kMirrored, false, DrawMirrored, nullptr},
};

void Put(uint8_t* frame, int32_t offset, uint8_t value) {
  const uint32_t reduced = static_cast<uint32_t>(offset) & 0xFFFF;
  if (reduced < kFrameBytes) frame[reduced] = value;
}

// Every lit font pixel of every glyph, characters then rows then columns,
// placed by the formulas of each style one pixel at a time.
void ReferenceDraw(uint8_t* frame, Style style, int16_t x, int16_t y, const Text& text,
                   uint8_t base, const uint8_t* glyphs, uint32_t tableBytes) {
  for (int i = 1; i <= text.length; ++i) {
    const uint32_t glyph = 16u * text.bytes[i - 1];
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = glyph + r < tableBytes ? glyphs[glyph + r] : 0;
      for (int k = 0; k < 8; ++k) {
        if (!((bits << k) & 0x80)) continue;
        const uint8_t colour = static_cast<uint8_t>(base - r - k);
        const int32_t row = y;
        switch (style) {
          case kQuad: {
            const int32_t at = (row + 2 * r) * 320 + x + 16 * i + 2 * k;
            Put(frame, at, colour);
            Put(frame, at + 1, colour);
            Put(frame, at + 320, colour);
            Put(frame, at + 321, colour);
            break;
          }
          case kDottedQuad:
            Put(frame, (row + 2 * r) * 320 + x + 16 * i + 2 * k, colour);
            break;
          case kShadowed:
          case kItalic:
          case kMirrored: {
            const int32_t column = style == kItalic     ? x + 8 * i - r + k
                                   : style == kMirrored ? x + 8 * i - k
                                                        : x + 8 * i + k;
            const int32_t at = (row + r) * 320 + column;
            Put(frame, at + 321, 0);
            Put(frame, at, colour);
            break;
          }
          case kFlat:
            Put(frame, (row + r) * 320 + x + 8 * i + k, base);
            break;
          case kBold: {
            const int32_t at = (row + r) * 320 + x + 8 * i + k;
            Put(frame, at + 320, colour);
            Put(frame, at, colour);
            break;
          }
        }
      }
    }
  }
}

const uint8_t kSentinel = 0xC3;
const uint8_t kGuard = 0x5A;
// A write the 16-bit arithmetic got wrong lands within 64 KiB of the frame;
// the guards cover twice that on either side.
const size_t kFrameGuard = 128 * 1024;
const size_t kFontBytesMax = 65535;

size_t PageRound(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// accessible bytes whose end is followed by fence bytes that fault on any
// access; returns the end of the accessible part.
uint8_t* FencedEnd(size_t accessible, size_t fence) {
  accessible = PageRound(accessible);
  fence = PageRound(fence);
  void* mapping =
      mmap(nullptr, accessible + fence, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  Require(mapping != MAP_FAILED, "mmap failed");
  uint8_t* end = static_cast<uint8_t*>(mapping) + accessible;
  Require(mprotect(end, fence, PROT_NONE) == 0, "mprotect failed");
  return end;
}

struct Arena {
  uint8_t* frame;       // 64000 bytes, a faulting fence right behind them
  uint8_t* guardStart;  // kFrameGuard bytes of kGuard in front of the frame
  uint8_t* fontEnd;     // the font's bytes end here, a faulting fence behind
  uint8_t* fontRegion;  // start of the accessible font pages
  size_t fontRegionBytes;
  uint8_t expected[kFrameBytes];
  uint8_t guardPattern[kFrameGuard];
};

Arena& TheArena() {
  static Arena* arena = [] {
    Arena* a = new Arena;
    uint8_t* frameEnd = FencedEnd(kFrameGuard + kFrameBytes, kFrameGuard);
    a->frame = frameEnd - kFrameBytes;
    a->guardStart = a->frame - kFrameGuard;
    memset(a->guardStart, kGuard, kFrameGuard);
    memset(a->guardPattern, kGuard, kFrameGuard);
    a->fontRegionBytes = PageRound(kFontBytesMax);
    a->fontEnd = FencedEnd(a->fontRegionBytes, 8192);
    a->fontRegion = a->fontEnd - a->fontRegionBytes;
    return a;
  }();
  return *arena;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  Arena& arena = TheArena();
  const Renderer& renderer = kRenderers[data[0] % 10];
  const int16_t x = static_cast<int16_t>(data[1] | data[2] << 8);
  const int16_t y = static_cast<int16_t>(data[3] | data[4] << 8);
  const uint8_t base = data[5];
  Text text;
  size_t rest = size - 7;
  text.length = static_cast<uint8_t>(data[6] < rest ? data[6] : rest);
  memcpy(text.bytes, data + 7, text.length);
  const uint8_t* font = data + 7 + text.length;
  const size_t fontBytes = size - 7 - text.length;
  if (fontBytes > kFontBytesMax) return 0;

  // The font sits right before its fence: a read past its last byte faults
  // in any build, one before its first is caught by ASan, and the pages are
  // read-only while the renderer runs.
  uint8_t* glyphs = arena.fontEnd - fontBytes;
  Require(mprotect(arena.fontRegion, arena.fontRegionBytes, PROT_READ | PROT_WRITE) == 0,
          "mprotect failed");
  memcpy(glyphs, font, fontBytes);
  Require(mprotect(arena.fontRegion, arena.fontRegionBytes, PROT_READ) == 0, "mprotect failed");
  CurrentFont = size == 7 ? Font{nullptr, 0}
                          : Font{glyphs, static_cast<uint16_t>(fontBytes)};

  memset(arena.frame, kSentinel, kFrameBytes);
  ASAN_POISON_MEMORY_REGION(arena.fontRegion, arena.fontRegionBytes - fontBytes);
  ASAN_POISON_MEMORY_REGION(arena.guardStart, kFrameGuard);
  if (renderer.centred)
    renderer.drawCentred(arena.frame, y, text, base);
  else
    renderer.draw(arena.frame, x, y, text, base);
  ASAN_UNPOISON_MEMORY_REGION(arena.guardStart, kFrameGuard);
  ASAN_UNPOISON_MEMORY_REGION(arena.fontRegion, arena.fontRegionBytes - fontBytes);

  Require(memcmp(arena.guardStart, arena.guardPattern, kFrameGuard) == 0,
          "a write landed in front of the frame");
  Require(memcmp(glyphs, font, fontBytes) == 0, "the font changed");

  memset(arena.expected, kSentinel, kFrameBytes);
  const int16_t column = renderer.centred ? static_cast<int16_t>(150 - 4 * text.length) : x;
  ReferenceDraw(arena.expected, renderer.style, column, y, text, base, glyphs,
                CurrentFont.tableBytes);
  Require(memcmp(arena.frame, arena.expected, kFrameBytes) == 0,
          "the frame differs from the pixel-by-pixel walk");
  CurrentFont = Font{nullptr, 0};
  return 0;
}
