#pragma once

// Codepage 437, the PC's character set, against Unicode, as the C library's
// converter (iconv, "IBM437") knows it. Where the converter is missing only
// ASCII is known.

#include <stdint.h>

// The Unicode code point of a codepage 437 byte 80h to FFh, or 0 when it is
// unknown. Bytes below 80h are ASCII and are not asked for.
uint32_t UnicodeOfHighByte(uint8_t byte);

// The codepage 437 byte of a code point: the code point itself for ASCII
// (below 80h), the byte 80h to FFh that stands for it, or 0 when codepage 437
// has none.
uint8_t Codepage437Of(uint32_t codePoint);
