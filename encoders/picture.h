// SPDX-License-Identifier: Zlib
#pragma once

// The picture every encoder here takes.

#include <stddef.h>
#include <stdint.h>

#include "dac.h"

// The demo's frame: mode 13h's 320x200 pixels, one index a byte.
const uint16_t kMode13Width = 320;
const uint16_t kMode13Height = 200;

// A picture of palette indices, the one kind every encoder takes (the
// terminal's frames and pictures, PNG files, ANSI text): width x height
// (each at least 1), row y at pixels + y * stride.
struct IndexedPicture {
  const uint8_t* pixels;
  uint32_t width, height;
  size_t stride;
  // 256 entries of red, green and blue, each componentBits wide: 6 for the
  // DAC's (the low 6 bits of each byte used), 8 for 8-bit RGB.
  const uint8_t* colourTable;
  uint8_t componentBits;
  // The index that stands for no colour: the terminal's own background
  // shows there, a PNG file makes it fully transparent; -1 for none.
  int transparent;
};

// A picture of more colours than indices hold, for truecolour PNG files:
// width x height RGBA pixels, 4 bytes each (red, green, blue, alpha, as
// tfx_rgba), row y at pixels + y * stride.
struct RgbaPicture {
  const uint8_t* pixels;
  uint32_t width, height;
  size_t stride;
};

// The demo's frame as an IndexedPicture: 320x200, the DAC's colour table.
inline IndexedPicture VideoPicture(const uint8_t* pixels, const uint8_t* colourTable) {
  return IndexedPicture{pixels, kMode13Width, kMode13Height, kMode13Width, colourTable, 6, -1};
}

// The 256 entries of the picture's table as 0xRRGGBB, a 6-bit table widened
// as the DAC shows it.
inline void LoadPictureColours(const IndexedPicture& picture, uint32_t* colours) {
  if (picture.componentBits == 6) {
    LoadDacColours(picture.colourTable, colours);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = picture.colourTable + 3 * i;
    colours[i] = uint32_t{entry[0]} << 16 | uint32_t{entry[1]} << 8 | entry[2];
  }
}

// The picture's table at 8 bits a component: its own where it is one, else
// a 6-bit table widened into rgb (768 bytes), which is returned.
inline const uint8_t* EightBitColours(const IndexedPicture& picture, uint8_t* rgb) {
  if (picture.componentBits == 8) return picture.colourTable;
  for (int i = 0; i < 768; ++i) rgb[i] = WidenDacComponent(picture.colourTable[i]);
  return rgb;
}
