// SPDX-License-Identifier: Zlib
#pragma once

// The 256-colour codes (SGR 38;5;N and 48;5;N) for terminals without 24-bit
// colour: GNU screen 4.9 turns 24-bit codes into random 16-colour ones.
// Only the 240 colours every such terminal sets alike are used, the
// 6x6x6 cube (16-231) and the grey ramp (232-255); 0-15 are the user's.

#include <stdint.h>

// The cube or grey entry nearest to 0xRRGGBB in linear light (the sRGB
// components decoded), 16 to 255. Each component is taken at 6 bits (the
// DAC's levels; rgb as the cell encoders make it).
uint8_t NearestOf256(uint32_t rgb);
