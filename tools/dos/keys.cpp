// SPDX-License-Identifier: Zlib
// KEYS word...: empties the BIOS keyboard queue, then puts each word in it as
// one key (scan code in the high byte, character in the low), as if typed.
// Exit status 1 when the queue (15 keys) refused one.

#include "dos_tool.h"

int main() {
  uint16_t waiting;
  for (;;) {
    bool empty;
    waiting = 0x0100;
    asm volatile("int $0x16" : "+a"(waiting), "=@ccz"(empty) : : "memory");
    if (empty) break;
    waiting = 0x0000;
    asm volatile("int $0x16" : "+a"(waiting) : : "memory", "cc");
  }
  uint8_t length;
  const char* p = CommandTail(&length);
  const char* const end = p + length;
  uint16_t key;
  while (NextHexWord(&p, end, &key)) {
    uint16_t ax = 0x0500;
    asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory", "cc");
    if (ax & 0xFF) return 1;
  }
  return 0;
}
