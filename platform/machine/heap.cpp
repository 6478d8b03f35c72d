// SPDX-License-Identifier: Zlib
#include "heap.h"

#include <string.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEXTFX_POISON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEXTFX_POISON_HEAP 1
#endif
#endif

#ifdef TEXTFX_POISON_HEAP
#include <sanitizer/asan_interface.h>
#endif

namespace {

const uint32_t kAlignment = 16;
#ifdef TEXTFX_POISON_HEAP
const uint32_t kGap = 16;
#else
const uint32_t kGap = 0;
#endif
// Room for the gaps too, so that a sanitized run is refused what a plain
// one is.
const uint32_t kArenaBytes = kDefaultHeapBytes + kMaxHeapBlocks * (kAlignment + kGap);

struct Block {
  uint32_t offset;  // from the arena's start
  uint32_t span;    // the bytes it holds in the arena, gap included
};

alignas(kAlignment) uint8_t arena[kArenaBytes];
uint32_t capacity = kDefaultHeapBytes;
uint32_t inUse = 0;
// The live blocks by offset, lowest first.
Block blocks[kMaxHeapBlocks];
int blockCount = 0;

#ifdef TEXTFX_POISON_HEAP
void Poison(uint32_t offset, uint32_t bytes) { ASAN_POISON_MEMORY_REGION(arena + offset, bytes); }
void Unpoison(uint32_t offset, uint32_t bytes) { ASAN_UNPOISON_MEMORY_REGION(arena + offset, bytes); }
#else
void Poison(uint32_t, uint32_t) {}
void Unpoison(uint32_t, uint32_t) {}
#endif

// Everything is poisoned before the first block; nothing runs before main
// here, so the first call does it.
void PoisonArenaOnce() {
  static bool poisoned = false;
  if (poisoned) return;
  Poison(0, kArenaBytes);
  poisoned = true;
}

}  // namespace

void SetHeapCapacity(uint32_t bytes) { capacity = bytes; }
uint32_t HeapBytesInUse() { return inUse; }

FarBytes HeapAllocateBlock(uint16_t size) {
  PoisonArenaOnce();
  if (inUse > capacity || size > capacity - inUse) return nullptr;
  if (blockCount == kMaxHeapBlocks) return nullptr;
  // An empty block still takes a byte, so that it has an address of its own.
  uint32_t span = ((size ? size : 1u) + kAlignment - 1) / kAlignment * kAlignment + kGap;
  uint32_t start = 0;
  int place = 0;
  while (place < blockCount && blocks[place].offset - start < span) {
    start = blocks[place].offset + blocks[place].span;
    ++place;
  }
  if (place == blockCount && kArenaBytes - start < span) return nullptr;
  memmove(&blocks[place + 1], &blocks[place], static_cast<size_t>(blockCount - place) * sizeof(Block));
  blocks[place] = Block{start, span};
  ++blockCount;
  inUse += size;
  Unpoison(start, size);
  return arena + start;
}

void HeapReleaseBlock(FarBytes block, uint16_t size) {
  for (int i = 0; i < blockCount; ++i) {
    if (arena + blocks[i].offset != block) continue;
    Poison(blocks[i].offset, blocks[i].span);
    memmove(&blocks[i], &blocks[i + 1], static_cast<size_t>(blockCount - i - 1) * sizeof(Block));
    --blockCount;
    inUse -= size;
    return;
  }
}

void ReleaseAllBlocks() {
  Poison(0, kArenaBytes);
  blockCount = 0;
  inUse = 0;
}
