#include "heap.h"

#include <stdlib.h>

namespace {

uint32_t capacity = kDefaultHeapBytes;
uint32_t inUse = 0;
void* blocks[kMaxHeapBlocks];

}  // namespace

void SetHeapCapacity(uint32_t bytes) { capacity = bytes; }
uint32_t HeapBytesInUse() { return inUse; }

FarBytes HeapAllocateBlock(uint16_t size) {
  if (inUse > capacity || size > capacity - inUse) return nullptr;
  int slot = 0;
  while (slot < kMaxHeapBlocks && blocks[slot]) ++slot;
  if (slot == kMaxHeapBlocks) return nullptr;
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
