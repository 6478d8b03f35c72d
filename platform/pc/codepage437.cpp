// SPDX-License-Identifier: Zlib
#include "codepage437.h"

// Converts between Unicode and the PC's character bytes or UTF-8, keeping no state. The table is
// searched from 80h up, and the lowest matching byte wins.
uint8_t Codepage437Byte(uint32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  for (int i = 0x80; i < 256; ++i)
    if (kCodepage437[i] == codePoint) return static_cast<uint8_t>(i);
  return 0;
}

// The bytes get no terminator, and the buffer needs room for four. E9h, for example, takes the
// two-byte form: C0h | 3 gives C3h, and 80h | 29h gives A9h.
size_t PutUtf8(uint32_t codePoint, uint8_t* bytes) {
  if (codePoint < 0x80) {
    bytes[0] = static_cast<uint8_t>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    bytes[0] = static_cast<uint8_t>(0xC0 | codePoint >> 6);
    bytes[1] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    bytes[0] = static_cast<uint8_t>(0xE0 | codePoint >> 12);
    bytes[1] = static_cast<uint8_t>(0x80 | (codePoint >> 6 & 0x3F));
    bytes[2] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<uint8_t>(0xF0 | codePoint >> 18);
  bytes[1] = static_cast<uint8_t>(0x80 | (codePoint >> 12 & 0x3F));
  bytes[2] = static_cast<uint8_t>(0x80 | (codePoint >> 6 & 0x3F));
  bytes[3] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
  return 4;
}
