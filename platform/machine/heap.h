#pragma once

// The heap behind AllocateBlock and ReleaseBlock: blocks of 0 to 65535 bytes
// out of a bounded capacity, as DOS hands out conventional memory. Each block
// is a separate allocation of exactly its size, so a sanitizer catches any
// access past its end at once, and stays listed until released, so a leak
// checker at exit sees the blocks the run keeps on purpose (the fonts) as
// still reachable.

#include <stdint.h>

#include "platform.h"

// The PC's conventional memory; the demo needs under 75 KB of it.
const uint32_t kDefaultHeapBytes = 640u * 1024u;
// Blocks alive at once; the demo keeps three at most.
const int kMaxHeapBlocks = 64;

// Null when the capacity left is below size, when kMaxHeapBlocks are alive,
// or when the system has no memory. Contents are not cleared.
FarBytes HeapAllocateBlock(uint16_t size);
// Gives back a block with the size it was allocated with; a block the heap
// did not hand out is ignored.
void HeapReleaseBlock(FarBytes block, uint16_t size);
// The capacity in bytes, kDefaultHeapBytes until set (TEXTFX_HEAP).
void SetHeapCapacity(uint32_t bytes);

// For tests. Bytes in blocks the heap has handed out and not yet taken back.
uint32_t HeapBytesInUse();
// For tests. Releases every block still allocated, for tests that run the
// demo more than once in one process.
void ReleaseAllBlocks();
