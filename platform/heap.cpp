#include <stdlib.h>

#include "backend.h"

namespace {

// The PC's conventional memory; the demo needs under 75 KB of it.
uint32_t capacity = 640u * 1024u;
uint32_t inUse = 0;

// Blocks stay listed until released, so a leak checker at exit sees the
// blocks the run keeps on purpose (the fonts) as still reachable.
const int kMaxBlocks = 64;
void* blocks[kMaxBlocks];

}  // namespace

void SetHeapCapacity(uint32_t bytes) { capacity = bytes; }
uint32_t HeapBytesInUse() { return inUse; }

// Each block is a separate allocation of exactly its size, so a sanitizer
// catches any access past a block's end at once.
FarBytes HeapAllocateBlock(uint16_t size) {
  if (inUse > capacity || size > capacity - inUse) return nullptr;
  int slot = 0;
  while (slot < kMaxBlocks && blocks[slot]) ++slot;
  if (slot == kMaxBlocks) return nullptr;
  void* block = malloc(size ? size : 1);
  if (!block) return nullptr;
  blocks[slot] = block;
  inUse += size;
  return static_cast<FarBytes>(block);
}

void HeapReleaseBlock(FarBytes block, uint16_t size) {
  for (void*& slot : blocks) {
    if (slot != block) continue;
    free(slot);
    slot = nullptr;
    inUse -= size;
    return;
  }
}

void ReleaseAllBlocks() {
  for (void*& slot : blocks) {
    free(slot);
    slot = nullptr;
  }
  inUse = 0;
}
