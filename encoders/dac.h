// SPDX-License-Identifier: Zlib
#pragma once

// The VGA DAC: how a colour-table entry becomes light. It uses the low 6 bits
// of each component; a 6-bit value c shows as the 8-bit (c << 2) | (c >> 4),
// so 0 stays black and 63 is full intensity.

#include <stdint.h>
#include <string.h>

inline uint8_t WidenDacComponent(uint8_t c) {
  c &= 0x3F;
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// The 256 entries of a 768-byte colour table as 0xRRGGBB.
inline void LoadDacColours(const uint8_t* colourTable, uint32_t* colours) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = colourTable + 3 * i;
    colours[i] = uint32_t{WidenDacComponent(entry[0])} << 16 |
                 uint32_t{WidenDacComponent(entry[1])} << 8 | WidenDacComponent(entry[2]);
  }
}

// How a host's picture lays out a pixel's 32 bits.
enum PixelLayout : uint8_t {
  kArgbWords,  // one word, 0xAARRGGBB (SDL's ARGB8888)
  kRgbaBytes,  // the bytes red, green, blue, alpha in memory (a canvas's ImageData)
};

// 64000 bytes of mode 13h video memory as 64000 pixels, row-major like the
// video memory, each index shown through the 768-byte colour table as the
// DAC shows it; alpha 0xFF. Inline, so that a host carries only its layout.
inline void ConvertPicture(const uint8_t* video, const uint8_t* colourTable, PixelLayout layout,
                           uint32_t* pixels) {
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  for (uint32_t& colour : colours) {
    if (layout == kArgbWords) {
      colour |= 0xFF000000u;
    } else {
      const uint8_t bytes[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                static_cast<uint8_t>(colour), 0xFF};
      memcpy(&colour, bytes, sizeof colour);
    }
  }
  for (uint32_t i = 0; i < 320u * 200u; ++i) pixels[i] = colours[video[i]];
}
