// SPDX-License-Identifier: Zlib
// BREAK n: stays resident and presses Ctrl-Break at the n-th (hex) call
// that reads the BIOS keyboard (int 16h, functions 00h, 01h, 10h, 11h) from
// then on, as the BIOS does for the real key: it empties the keyboard queue,
// leaves one empty entry in it and calls int 1Bh; then the call goes on and
// sees that entry.

#include "dos_tool.h"

extern "C" {
void BreakKeyRead();
extern uint16_t breakCountdown;
extern uint16_t breakChain[2];
}

asm(R"(
        .text
        .globl BreakKeyRead, breakCountdown, breakChain
BreakKeyRead:
        test    $0xEE, %ah
        jnz     1f
        decw    %cs:breakCountdown
        jnz     1f
        push    %ax
        push    %cx
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     0x1C, %ax
        mov     %ax, 0x1A
        pop     %ds
        mov     $0x0500, %ax
        xor     %cx, %cx
        int     $0x16
        int     $0x1B
        pop     %cx
        pop     %ax
1:      ljmp    *%cs:breakChain
breakCountdown: .word 0
breakChain:     .word 0, 0
)");

int main() {
  uint8_t length;
  const char* p = CommandTail(&length);
  uint16_t count;
  if (!NextHexWord(&p, p + length, &count) || count == 0) return 1;
  uint16_t offset, segment;
  asm volatile("push %%es; int $0x21; mov %%es, %w1; pop %%es"
               : "=b"(offset), "=r"(segment)
               : "a"(uint16_t{0x3516})
               : "memory");
  breakChain[0] = offset;
  breakChain[1] = segment;
  breakCountdown = count;
  asm volatile("int $0x21"
               :
               : "a"(uint16_t{0x2516}), "d"(reinterpret_cast<uintptr_t>(&BreakKeyRead))
               : "memory", "cc");
  asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(uint16_t{0x1000}) : "memory");
  __builtin_unreachable();
}
