#pragma once

#include <stdint.h>

// Turns 64000 bytes of mode 13h video memory into 64000 pixels of
// 0xAARRGGBB (alpha 0xFF), row-major like the video memory, through the
// 768-byte colour table: each component's low 6 bits, as the DAC uses them,
// widened to 8 bits.
void ConvertToRgb(const uint8_t* video, const uint8_t* colourTable, uint32_t* pixels);
