#pragma once

// Codepage 437, the PC's character set, against Unicode.

#include <stddef.h>
#include <stdint.h>

// The Unicode code point the PC shows for each byte of the text screen; the
// control range 01h-1Fh and 7Fh are the PC's glyphs (a smiley, card suits,
// arrows ...), 00h is a blank.
extern const uint16_t kCodepage437[256];

// The byte for a code point, or 0 when codepage 437 has none.
uint8_t Codepage437Byte(uint32_t codePoint);

// Writes code point as UTF-8 (1 to 4 bytes) and returns the byte count.
size_t PutUtf8(uint32_t codePoint, uint8_t* bytes);
