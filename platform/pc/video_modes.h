// SPDX-License-Identifier: Zlib
#pragma once

// The BIOS's video modes: 0-3 are the colour text modes (40 and 80
// columns, grey or colour), 7 the monochrome text mode of the MDA and
// Hercules cards; every other mode draws pixels.

#include <stdint.h>

inline bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }
