// SPDX-License-Identifier: Zlib
#include "machine.h"

#include <string.h>

#include "encoders/default_palette.h"
#include "writable_machine.h"

// Holds the one emulated machine, its key ring and its break state. A signal handler only sets
// this flag; DeliverPendingBreak later turns it into a break flag and a queue entry on the main
// thread.
volatile sig_atomic_t BreakRequested = 0;

namespace {

MachineState machine;

const uint8_t kQueueSize = 16;  // one slot stays free, as in the BIOS ring
KeyEntry queue[kQueueSize];
uint8_t queueHead = 0;
uint8_t queueTail = 0;

bool breakFlag = false;

}  // namespace

const MachineState& Machine() { return machine; }
MachineState& MutableMachine() { return machine; }

void ResetMachine(uint8_t mode) {
  machine.videoMode = mode;
  memset(machine.video, 0, sizeof machine.video);
  LoadDefaultColourTable(machine.colourTable);
  for (auto& row : machine.text)
    for (TextCell& cell : row) cell = TextCell{' ', 0x07};
  machine.cursorRow = 0;
  machine.cursorColumn = 0;
}

bool QueueKey(KeyEntry key) {
  // With the tail at 15 the next slot is 0; if the head is there the ring is full, since equal
  // indices mean empty.
  uint8_t next = static_cast<uint8_t>((queueTail + 1) % kQueueSize);
  if (next == queueHead) return false;
  queue[queueTail] = key;
  queueTail = next;
  return true;
}

bool QueueIsEmpty() { return queueHead == queueTail; }

void FlushKeys() { queueHead = queueTail = 0; }

bool PeekQueuedKey(KeyEntry* key) {
  if (QueueIsEmpty()) return false;
  *key = queue[queueHead];
  return true;
}

bool TakeQueuedKey(KeyEntry* key) {
  if (!PeekQueuedKey(key)) return false;
  queueHead = static_cast<uint8_t>((queueHead + 1) % kQueueSize);
  return true;
}

void PressCtrlBreak() {
  breakFlag = true;
  // Flushing guarantees room for the {0, 0} entry, which ends a wait for a key.
  FlushKeys();
  QueueKey(KeyEntry{0, 0});
}

void DeliverPendingBreak() {
  if (!BreakRequested) return;
  // Cleared before acting, so a signal arriving during delivery stays pending.
  BreakRequested = 0;
  PressCtrlBreak();
}

bool BreakFlag() { return breakFlag; }
void ClearBreakFlag() { breakFlag = false; }
