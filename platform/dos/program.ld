/* SPDX-License-Identifier: Zlib */
/* An MZ .EXE laid out like a .COM: the header sets CS and SS to FFF0h below
   the load segment, which is the program segment prefix, and DOS sets DS and
   ES there too. So code, data, stack and the near heap share one 64 KB
   segment, every near pointer is an offset into it, and offsets below 100h
   (the PSP) never name an object of ours. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

STACK_BYTES = 0x1000;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                               /* "MZ" */
    SHORT(__file_bytes % 512)                   /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)           /* pages of 512 bytes */
    SHORT(0)                                    /* no relocations */
    SHORT(2)                                    /* header paragraphs */
    SHORT(__extra_paragraphs)                   /* memory past the image: */
    SHORT(__extra_paragraphs)                   /* exactly 64 KB in all */
    SHORT(0xFFF0)                               /* SS = the PSP */
    SHORT(__stack_top)                          /* SP */
    SHORT(0)                                    /* checksum */
    SHORT(_start)                               /* IP */
    SHORT(0xFFF0)                               /* CS = the PSP */
    SHORT(0x1C)                                 /* relocation table */
    SHORT(0)                                    /* overlay */
    LONG(0)
  }

  .text 0x100 : AT(0x20)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing runs before main: every global must be constant-initialised. */
  .init_array : { *(.init_array*) *(.ctors*) }
  __image_end = .;
  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __heap_start = ALIGN(16);
  __stack_top = 0xFFFC;
  __heap_end = __stack_top - STACK_BYTES;

  __file_bytes = 0x20 + __image_end - 0x100;
  __extra_paragraphs = 0x1000 - 0x10 - (__image_end - 0x100 + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(SIZEOF(.init_array) == 0, "a global needs a constructor, and nothing calls it")
ASSERT(__heap_start < __heap_end, "code and data leave no room for the stack")
