// SPDX-License-Identifier: Zlib
#pragma once

// Codepage 437, the PC's character set, against Unicode: for showing the
// text screen on a terminal and for taking typed text as PC characters.

#include <stddef.h>
#include <stdint.h>

#include "encoders/codepage437_table.h"

// The byte a typed code point stands for: printable ASCII (20h-7Eh) is
// itself, a code point of the table's upper half its byte 80h-FFh. Anything
// else is 0, control characters and the glyphs of 01h-1Fh and 7Fh among
// them: those bytes are not typed as characters on the PC (01h is Ctrl-A).
uint8_t Codepage437Byte(uint32_t codePoint);

// Writes code point as UTF-8 (1 to 4 bytes) and returns the byte count.
size_t PutUtf8(uint32_t codePoint, uint8_t* bytes);
