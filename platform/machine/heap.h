// SPDX-License-Identifier: Zlib
#pragma once

// The heap behind AllocateBlock and ReleaseBlock: blocks of 0 to 65535 bytes
// out of a bounded capacity, as DOS hands out conventional memory. The
// memory is the program's own, an arena of kDefaultHeapBytes among its
// zero-initialised data, so no block costs a call to the system and only
// the pages blocks reach are ever touched. Blocks go first fit, at 16-byte
// boundaries, so that, as under DOS, memory cut into pieces by releases can
// refuse a block the capacity would allow. Under AddressSanitizer every byte
// outside a live block is poisoned, and a 16-byte gap kept after each, so
// an access past a block's end or after its release is caught at once.

#include <stdint.h>

#include "platform.h"

// The PC's conventional memory and the arena's size; the demo needs under
// 75 KB of it.
const uint32_t kDefaultHeapBytes = 640u * 1024u;
// Blocks alive at once; the demo keeps three at most.
const int kMaxHeapBlocks = 64;

// Null when the capacity left is below size, when kMaxHeapBlocks are alive,
// or when no free run of the arena holds size bytes. Contents are not
// cleared.
FarBytes HeapAllocateBlock(uint16_t size);
// Gives back a block with the size it was allocated with; a block the heap
// did not hand out is ignored.
void HeapReleaseBlock(FarBytes block, uint16_t size);
// The capacity in bytes, kDefaultHeapBytes until set (TEXTFX_HEAP); a larger
// capacity gives no more than the arena.
void SetHeapCapacity(uint32_t bytes);

// For tests. Bytes in blocks the heap has handed out and not yet taken back.
uint32_t HeapBytesInUse();
// For tests. Releases every block still allocated, for tests that run the
// demo more than once in one process.
void ReleaseAllBlocks();
