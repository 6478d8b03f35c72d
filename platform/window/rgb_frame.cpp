#include "rgb_frame.h"

#include "../capture.h"

void ConvertToRgb(const uint8_t* video, const uint8_t* colourTable, uint32_t* pixels) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = colourTable + 3 * i;
    colours[i] = 0xFF000000u | uint32_t{WidenDacComponent(entry[0])} << 16 |
                 uint32_t{WidenDacComponent(entry[1])} << 8 | WidenDacComponent(entry[2]);
  }
  for (uint32_t i = 0; i < kVideoBytes; ++i) pixels[i] = colours[video[i]];
}
