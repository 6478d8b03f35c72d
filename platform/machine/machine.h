// SPDX-License-Identifier: Zlib
#pragma once

// The emulated PC that every table-driven backend presents: video memory,
// colour table, text screen and cursor, the BIOS keyboard queue and the
// Ctrl-Break flag. The dispatch and the console change the screen state;
// backends read it through Machine() and feed the keyboard.

#include <signal.h>
#include <stdint.h>

#include "pc/keys.h"
#include "platform.h"

struct TextCell {
  uint8_t character;  // codepage 437
  uint8_t attribute;  // background << 4 | foreground, bit 7 blink
};

const uint8_t kTextRows = 25;
const uint8_t kTextColumns = 80;

struct MachineState {
  uint8_t videoMode;
  uint8_t video[kVideoBytes];
  uint8_t colourTable[kColourTableBytes];
  TextCell text[kTextRows][kTextColumns];
  uint8_t cursorRow;
  uint8_t cursorColumn;
};

// The machine as it is now. All zero until the dispatch first resets it (at
// StartPlatform), so it takes no room in the executable.
const MachineState& Machine();

// The keyboard queue: 15 entries, as the BIOS buffer. A key pressed into a
// full queue is dropped (QueueKey returns false).
bool QueueKey(KeyEntry key);
bool QueueIsEmpty();
void FlushKeys();
bool TakeQueuedKey(KeyEntry* key);
bool PeekQueuedKey(KeyEntry* key);

// Ctrl-Break: sets the break flag, empties the queue and leaves one entry
// {0, 0} in it. Main thread only: a signal handler sets BreakRequested, and
// the backend calls DeliverPendingBreak() where it pulls input.
void PressCtrlBreak();
extern volatile sig_atomic_t BreakRequested;
void DeliverPendingBreak();
bool BreakFlag();
void ClearBreakFlag();
