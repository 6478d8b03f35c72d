// SPDX-License-Identifier: Zlib
#pragma once

// What our DOS helpers share: the command line and a few DOS calls. They run
// in the one 64 KB segment program.ld gives them, with DS = the PSP.

#include <stdint.h>

// The command tail in the PSP: its length at 80h, the text from 81h.
inline const char* CommandTail(uint8_t* length) {
  *length = *reinterpret_cast<const volatile uint8_t*>(0x80);
  return reinterpret_cast<const char*>(0x81);
}

// The next hexadecimal word of the command tail, or false at its end.
inline bool NextHexWord(const char** p, const char* end, uint16_t* word) {
  while (*p < end && **p == ' ') ++*p;
  if (*p == end) return false;
  uint16_t value = 0;
  for (; *p < end && **p != ' '; ++*p) {
    const char c = **p;
    const uint16_t digit = static_cast<uint16_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    value = static_cast<uint16_t>(value << 4 | (digit & 0xF));
  }
  *word = value;
  return true;
}
