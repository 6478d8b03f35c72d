// SPDX-License-Identifier: Zlib
// SHOT name: writes what the screen holds to the file name, in this order:
// the video mode (1 byte), the cursor's row and column on page 0 (2), the
// number of keys waiting in the BIOS keyboard queue (1), the vectors 1Bh, 23h and 24h as offset and segment (12), the colour table read
// back through ports 3C7h/3C9h (768, 6 bits each), the 64000 bytes at
// A000:0000 and the 80x25 text page at B800:0000 (4000).

#include "dos_tool.h"

namespace {

struct Header {
  uint8_t mode, row, column, keys;
  uint16_t vectors[6];
  uint8_t colours[768];
} __attribute__((packed));

Header header;
char name[128];

bool Write(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  bool failed;
  asm volatile("push %%ds; mov %w[segment], %%ds; int $0x21; pop %%ds"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(count), "d"(offset), [segment] "S"(segment)
               : "memory");
  return !failed && ax == count;
}

}  // namespace

int main() {
  uint8_t length;
  const char* tail = CommandTail(&length);
  uint8_t n = 0;
  for (uint8_t i = 0; i < length; ++i)
    if (tail[i] != ' ') name[n++] = tail[i];

  uint16_t ax = 0x0F00, bx = 0;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "+b"(bx) : : "cx", "dx", "memory", "cc");
  header.mode = static_cast<uint8_t>(ax);
  uint16_t dx;
  ax = 0x0300, bx = 0;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "+b"(bx), "=d"(dx) : : "cx", "memory", "cc");
  header.row = static_cast<uint8_t>(dx >> 8);
  header.column = static_cast<uint8_t>(dx);
  // The queue's head and tail at 0040:001Ah and 001Ch, and its bounds at
  // 0040:0080h and 0082h; two bytes an entry.
  uint16_t bios[4];
  const uint16_t places[4] = {0x1A, 0x1C, 0x80, 0x82};
  for (int i = 0; i < 4; ++i)
    asm volatile("push %%es; mov %w1, %%es; movw %%es:(%w2), %0; pop %%es"
                 : "=r"(bios[i])
                 : "r"(uint16_t{0x40}), "b"(places[i]));
  const uint16_t size = static_cast<uint16_t>(bios[3] - bios[2]);
  header.keys = static_cast<uint8_t>((bios[1] - bios[0] + size) % size / 2);
  const uint8_t vectors[3] = {0x1B, 0x23, 0x24};
  for (int i = 0; i < 3; ++i) {
    uint16_t offset, segment;
    asm volatile("push %%es; int $0x21; mov %%es, %w1; pop %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(uint16_t(0x3500 | vectors[i]))
                 : "memory");
    header.vectors[2 * i] = offset;
    header.vectors[2 * i + 1] = segment;
  }
  asm volatile("outb %b0, %w1" : : "a"(uint8_t{0}), "Nd"(uint16_t{0x3C7}));
  for (uint8_t& c : header.colours) asm volatile("inb %w1, %0" : "=a"(c) : "Nd"(uint16_t{0x3C9}));

  uint16_t handle = 0x3C00;
  bool failed;
  asm volatile("int $0x21" : "+a"(handle), "=@ccc"(failed) : "c"(0), "d"(name) : "memory");
  if (failed) return 2;
  uint16_t ds;
  asm("mov %%ds, %w0" : "=r"(ds));
  if (!Write(handle, ds, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&header)), sizeof header) ||
      !Write(handle, 0xA000, 0, 64000) || !Write(handle, 0xB800, 0, 4000))
    return 3;
  ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "memory", "cc");
  return 0;
}
