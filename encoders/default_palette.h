// SPDX-License-Identifier: Zlib
#pragma once

#include <stdint.h>

// Fills 768 bytes with the colour table the VGA BIOS loads at a mode switch:
// 16 EGA colours, 16 greys, a 216-entry colour wheel, 8 black.
void LoadDefaultColourTable(uint8_t* rgb);
