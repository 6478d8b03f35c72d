// SPDX-License-Identifier: Zlib
#pragma once

// The machine's writable state, for the dispatch and the console, which
// change it; backends read it through machine.h's Machine().

#include <stdint.h>

#include "machine.h"

MachineState& MutableMachine();
// Clears video memory and the text screen, loads the default colour table,
// homes the cursor and records mode, as a BIOS mode switch does.
void ResetMachine(uint8_t mode);
