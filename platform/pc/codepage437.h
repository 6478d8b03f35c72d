#pragma once

// Codepage 437, the PC's character set, against Unicode: for showing the
// text screen on a terminal and for taking typed text as PC characters.

#include <stddef.h>
#include <stdint.h>

// The Unicode code point the PC shows for each byte of the text screen; the
// control range 01h-1Fh and 7Fh are the PC's glyphs (a smiley, card suits,
// arrows ...), 00h is a blank.
extern const uint16_t kCodepage437[256];

// The byte a typed code point stands for: printable ASCII (20h-7Eh) is
// itself, a code point of the table's upper half its byte 80h-FFh. Anything
// else is 0, control characters and the glyphs of 01h-1Fh and 7Fh among
// them: those bytes are not typed as characters on the PC (01h is Ctrl-A).
uint8_t Codepage437Byte(uint32_t codePoint);

// Writes code point as UTF-8 (1 to 4 bytes) and returns the byte count.
size_t PutUtf8(uint32_t codePoint, uint8_t* bytes);
