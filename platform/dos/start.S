// SPDX-License-Identifier: Zlib
// Start-up of our DOS programs. DOS enters with CS = DS = ES = SS = the PSP
// (program.ld), SP at the top of the 64 KB and the direction flag unknown.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // The compiler addresses the stack through ESP; its upper half is
        // not guaranteed to be zero at entry.
        movzwl  %sp, %esp
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        // Keep the 64 KB and hand the rest back, for the far blocks.
        mov     $0x1000, %bx
        mov     $0x4a, %ah
        int     $0x21
        // Freestanding, main is an ordinary C++ function: int main().
        calll   _Z4mainv
        mov     $0x4c, %ah
        int     $0x21
