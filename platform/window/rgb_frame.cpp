/*
 * Decodes the colour table once into 256 words, so each pixel costs one lookup.
 */
#include "rgb_frame.h"

#include "pc/dac.h"
#include "platform.h"

void ConvertToRgb(const uint8_t* video, const uint8_t* colourTable, uint32_t* pixels) {
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  for (uint32_t i = 0; i < kVideoBytes; ++i) pixels[i] = 0xFF000000u | colours[video[i]];
}
