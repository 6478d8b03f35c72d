/*
 * Turns colour indices into pixels by converting the 256 colours once, then looking up each pixel.
 */
#include "dac.h"

#include <string.h>

#include "platform.h"

void ConvertPicture(const uint8_t* video, const uint8_t* colourTable, PixelLayout layout, uint32_t* pixels) {
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  for (uint32_t& colour : colours) {
    if (layout == kArgbWords) {
      colour |= 0xFF000000u;
    } else {
      // Going through a byte array puts red first in memory whatever the host's byte order.
      const uint8_t bytes[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                static_cast<uint8_t>(colour), 0xFF};
      memcpy(&colour, bytes, sizeof colour);
    }
  }
  for (uint32_t i = 0; i < kVideoBytes; ++i) pixels[i] = colours[video[i]];
}
