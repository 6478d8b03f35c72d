// SPDX-License-Identifier: Zlib
#pragma once

// Codepage 437, the PC's character set, as Unicode: data only, shared by the
// platform layer (the text screen on a terminal, typed text) and the library
// (fonts without a Unicode table).

#include <stdint.h>

// The Unicode code point the PC shows for each byte; the control range
// 01h-1Fh and 7Fh are the PC's glyphs (a smiley, card suits, arrows ...),
// 00h is a blank.
extern const uint16_t kCodepage437[256];
